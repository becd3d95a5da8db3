// The X11 window manager's view of the desktop through XCB (_NET_ACTIVE_WINDOW, _NET_FRAME_EXTENTS,
// _NET_WM_STATE) on Qt's own connection.
#include "platform/qt/QtDesktop.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtApp.h"

namespace platform::qt {

namespace {

// XCB replies are malloc-allocated and owned by the caller, so Reply frees them with std::free
// when it goes out of scope.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Makes sure Qt is running, then borrows its X11 connection. Without X11 this gives null, which
// callers turn into no manager or no window.
xcb_connection_t* Connection() {
    EnsureQtApplication();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The root window of the first screen in the connection's setup.
xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The atom of a name the server already knows (XCB_ATOM_NONE otherwise: nobody uses it).
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit items of a window's property, whatever type it was given; false when the window has no
// such property.
bool Property32(xcb_connection_t* c, xcb_window_t w, const char* name, std::vector<uint32_t>& items) {
    const xcb_atom_t atom = Atom(c, name);
    if (atom == XCB_ATOM_NONE) return false;
    // Reads at most 64 32-bit units from offset 0 without deleting the property; longer values are
    // cut off there. Format 32 is required so the value can be read as uint32_t.
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr));
    if (!r || r->type == XCB_ATOM_NONE || r->format != 32) return false;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    // The value length is given in bytes here, so every 4 bytes make one item; 16 bytes of
    // _NET_FRAME_EXTENTS give four items.
    items.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
    return true;
}

bool HasAtom(const std::vector<uint32_t>& items, xcb_atom_t atom) {
    // An atom the server doesn't know never matches, not even an item of 0.
    for (uint32_t a : items)
        if (atom != XCB_ATOM_NONE && a == atom) return true;
    return false;
}

} // namespace

ActiveWindowAnswer DesktopActiveWindow(uint64_t& Id) {
    xcb_connection_t* c = Connection();
    std::vector<uint32_t> items;
    // A missing connection and a missing property both answer awNoManager.
    if (!c || !Property32(c, Root(c), "_NET_ACTIVE_WINDOW", items)) return awNoManager;
    if (items.empty() || items[0] == XCB_WINDOW_NONE) return awNone;
    Id = items[0];
    return awWindow;
}

bool NativeWindow(uint64_t Id, NativeWindowInfo& Info) {
    xcb_connection_t* c = Connection();
    // X11 ids are 32 bits wide: 0 and larger values are rejected before the cast.
    if (!c || Id == 0 || Id > UINT32_MAX) return false;
    const auto w = xcb_window_t(Id);
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!g) return false;
    // Geometry gives the size but a position relative to the parent. Translating the window's
    // origin to the root gives its place on the screen, even inside a manager's frame.
    Reply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, Root(c), 0, 0), nullptr));
    if (!t) return false;
    Info = {};
    Info.Left = t->dst_x, Info.Top = t->dst_y, Info.Width = g->width, Info.Height = g->height;
    std::vector<uint32_t> v;
    // The property holds left, right, top, bottom, in that order; with fewer than four items the
    // frame stays zero.
    if (Property32(c, w, "_NET_FRAME_EXTENTS", v) && v.size() >= 4) {
        Info.FrameLeft = int32_t(v[0]), Info.FrameRight = int32_t(v[1]);
        Info.FrameTop = int32_t(v[2]), Info.FrameBottom = int32_t(v[3]);
    }
    // Maximized only when both the vertical and the horizontal state are present.
    if (Property32(c, w, "_NET_WM_STATE", v))
        Info.Maximized = HasAtom(v, Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT")) &&
                         HasAtom(v, Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    return true;
}

} // namespace platform::qt
