// Key translation shared by the host widget and the native controls embedded in it (platform/qt only).
#pragma once

#include <QKeyEvent>

#include <cstdint>

namespace platform::qt::detail {
// The framework's shift bits (kShift, kAlt, ...) of Qt's modifiers and buttons.
uint32_t ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton);
// The virtual key code of a Qt key event; 0 for a key without one.
uint16_t VirtualKeyOf(const QKeyEvent* e);
} // namespace platform::qt::detail
