// The readme waiter.
#include "ProcessWaiter.h"

#include "Handles.h"
#include "SetupMessage.h"

void ProcessWaiter::run()
{
    ScopedHandle process(process_);
    WaitForSingleObject(process.Get(), INFINITE);
    PostMessageA(target_, WM_COMMAND, MAKEWPARAM(UM_RUN_APPLICATION, 0), 0);
}
