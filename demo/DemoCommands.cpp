#include "demo/DemoCommands.h"

#include "core/app/CommandRegistry.h"
#include "demo/MyDemo.h"

void RegisterDemoWindow() {
    SetDemoWindowFactory([](const QPoint& topLeft) -> QWidget* {
        auto* window = new TfrmDemo;
        window->SetFullPosition(topLeft);
        return window;
    });
}
