#pragma once
// Work handed to the user-interface thread by other threads.
//
// Everything that touches components, controls and canvases runs on the user-interface thread. A worker
// thread (a database source's query thread, say) hands its result back with PostToUiThread: the task is
// queued, and the tasks run in the order posted on the thread that calls RunPostedTasks.
//
// Who calls RunPostedTasks:
//   window hosts   the GTK and Qt hosts install a wake-up (SetUiWakeUp) while they exist: after each post it
//                  asks the toolkit's main loop to run the tasks (GTK: an idle source; Qt: a queued call on
//                  the application object), so results arrive between two events like any other change.
//   offscreen      without a wake-up nobody is woken: TOffscreenHost::ProcessFrame runs the posted tasks
//                  before it paints, and a program without a host (or a test) calls RunPostedTasks itself.
// Whether a wake-up is installed (HasUiWakeUp) tells a component whether anybody will run its posted work;
// a database source draws synchronously when nobody will (qvchart render, ops).
//
// PostToUiThread and the wake-up are safe from any thread; RunPostedTasks and SetUiWakeUp belong to the
// user-interface thread.

#include <cstdint>
#include <functional>

namespace qv {

// Queues Task (an empty one is ignored) and calls the wake-up, if any, on the calling thread.
void PostToUiThread(std::function<void()> Task);
// Runs the tasks queued so far, in order, and answers how many ran. Tasks posted meanwhile wait for the next
// call. A task that raises is dropped after the others ran, and the first exception is raised again.
int32_t RunPostedTasks();
// The number of tasks waiting.
int32_t PostedTaskCount();

// Installs the wake-up (empty: none) and answers the former one. It is called after every post, on the
// posting thread, and must itself be safe to call from any thread.
std::function<void()> SetUiWakeUp(std::function<void()> WakeUp);
bool HasUiWakeUp();

}  // namespace qv
