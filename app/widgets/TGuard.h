#pragma once

#include <QString>

#include <functional>

// Runs a handler body as the one long operation of the moment, under a name
// fixed by whoever hands it out: while another runs it is refused, and a
// raised error ends it with an error box. False when refused or ended by an
// error.
using TGuard = std::function<bool(const std::function<void()>& body)>;

// The same for a flow that runs several operations and names each itself.
using TNamedGuard =
    std::function<bool(const QString& operation, const std::function<void()>& body)>;
