#pragma once

#include "stop_token.h"

#include <functional>

// What a long read does after each block: lets a window run its event loop
// meanwhile (idle), and ends the read once its stop token is set. The one way
// a read stops.
struct BlockWatch
{
    std::function<void()> idle;
    const StopToken* stop = nullptr;

    // After a block: false once the read is to stop.
    bool GoOn() const
    {
        if (idle)
            idle();
        return !(stop && stop->Stopped());
    }
};
