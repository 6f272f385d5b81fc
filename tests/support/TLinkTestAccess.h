#pragma once

#include "TLink.h"

// Tests play the connection's part: a cable that went away without a close,
// or a flag set before a list is built.
struct TLinkTestAccess
{
    static void SetConnected(TLink& link, bool connected) { link.setConnected(connected); }
};
