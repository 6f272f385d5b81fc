#pragma once

#include "EveryPage.h"

#include <QString>
#include <QtGlobal>

// A control of the window by its name, on whichever page it is: the pages
// built when first needed are built first. Null, with a warning naming it,
// when there is none.
template <typename T = QWidget> T* FindControl(TForm1& form, const QString& name)
{
    BuildEveryPage(form);
    T* child = form.findChild<T*>(name);
    if (!child)
        qWarning("no component %s", qPrintable(name));
    return child;
}
