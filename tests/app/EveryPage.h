#pragma once

#include "TForm1.h"
#include "TPageArea.h"

// The pages built when first needed, needed now, as after a user has looked
// at every tab: for tests that find their controls by name.
inline void BuildEveryPage(TForm1& form)
{
    TPageArea* area = form.PageArea();
    area->RotaryPage();
    area->MidiCCPage();
    area->UpperPage();
    area->LowerPage();
    area->AdvancedPage();
    area->FactoryPage();
}
