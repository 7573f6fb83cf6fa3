// X windows of a program under test, through libX11 loaded at run time.
#include "support/xwindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The few Xlib calls the tests make.
struct Xlib {
    // Each pointer has the signature of the libX11 function it stands for, because the symbol is
    // looked up by name and a mismatch would not be noticed when loading.
    Display* (*OpenDisplay)(const char*);
    int (*CloseDisplay)(Display*);
    XErrorHandler (*SetErrorHandler)(XErrorHandler);
    Atom (*InternAtom)(Display*, const char*, Bool);
    Status (*QueryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*);
    int (*GetWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**);
    Status (*GetWindowAttributes)(Display*, Window, XWindowAttributes*);
    XImage* (*GetImage)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
    Status (*SendEvent)(Display*, Window, Bool, long, XEvent*);
    int (*UnmapWindow)(Display*, Window);
    int (*MapWindow)(Display*, Window);
    int (*Sync)(Display*, Bool);
    int (*Free)(void*);
};

Xlib xlib;
// Becomes true only once every pointer in xlib is set, so a partly filled table is never used
// through a TestDisplay.
bool loaded = false;

// Xlib ignores the result; with the error swallowed, the failed request reports a zero or null
// result to its caller, which is what the functions below test for.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Returns false for a missing symbol, so the && chain in LoadXlib stops at the first one.
template <typename F>
bool Load(void* library, const char* name, F* function) {
    *function = (F)dlsym(library, name);
    return *function != nullptr;
}

bool LoadXlib() {
    if (loaded) return true;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (!x11) return false;
    loaded = Load(x11, "XOpenDisplay", &xlib.OpenDisplay) && Load(x11, "XCloseDisplay", &xlib.CloseDisplay) &&
             Load(x11, "XSetErrorHandler", &xlib.SetErrorHandler) && Load(x11, "XInternAtom", &xlib.InternAtom) &&
             Load(x11, "XQueryTree", &xlib.QueryTree) && Load(x11, "XGetWindowProperty", &xlib.GetWindowProperty) &&
             Load(x11, "XGetWindowAttributes", &xlib.GetWindowAttributes) && Load(x11, "XGetImage", &xlib.GetImage) &&
             Load(x11, "XSendEvent", &xlib.SendEvent) && Load(x11, "XUnmapWindow", &xlib.UnmapWindow) &&
             Load(x11, "XMapWindow", &xlib.MapWindow) && Load(x11, "XSync", &xlib.Sync) &&
             Load(x11, "XFree", &xlib.Free);
    // The handler belongs to the whole process, not to one connection, so setting it once before
    // the first XOpenDisplay covers every display.
    if (loaded) xlib.SetErrorHandler(IgnoreError);
    return loaded;
}

// The window's _NET_WM_PID, or -1.
long WindowPid(Display* d, Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    Atom property = xlib.InternAtom(d, "_NET_WM_PID", False);
    // Asks for one 32-bit item. Xlib hands format 32 data back as C longs, even where a long has
    // 64 bits, hence the read through unsigned long. A window without the property gives type None
    // and keeps -1.
    if (xlib.GetWindowProperty(d, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = (long)*(unsigned long*)data;
    if (data) xlib.Free(data);
    return pid;
}

// Whether a child is still running, without reaping it: its exit status stays for
// the test to collect.
bool Running(pid_t pid) {
    siginfo_t info;
    memset(&info, 0, sizeof info);
    // With WNOHANG, waitid also succeeds when nothing has ended and then leaves si_pid at 0, so 0
    // means still running. A pid that was already reaped makes waitid fail, which counts as not
    // running.
    return waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

}  // namespace

struct TestDisplay {
    Display* display;
};

TestDisplay* TestX_Open(const std::string& display) {
    if (!LoadXlib()) return nullptr;
    Display* d = xlib.OpenDisplay(display.c_str());
    return d ? new TestDisplay{d} : nullptr;
}

void TestX_Close(TestDisplay* x) {
    if (!x) return;
    xlib.CloseDisplay(x->display);
    delete x;
}

std::vector<unsigned long> TestX_WindowsOf(TestDisplay* x, pid_t pid) {
    std::vector<unsigned long> found;
    if (!x) return found;
    Display* d = x->display;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are listed; windows nested deeper are not searched.
    if (!xlib.QueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        // A window may have gone since the list was made; its attributes then fail and it is
        // skipped.
        if (!xlib.GetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        if (WindowPid(d, children[i]) == (long)pid) found.push_back(children[i]);
    }
    if (children) xlib.Free(children);
    return found;
}

unsigned long TestX_WaitForWindow(TestDisplay* x, pid_t pid, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    unsigned long seen = 0;
    int steady = 0;  // polls in a row that found the same single window
    while (std::chrono::steady_clock::now() < deadline && Running(pid)) {
        std::vector<unsigned long> windows = TestX_WindowsOf(x, pid);
        unsigned long now = windows.size() == 1 ? windows[0] : 0;
        // No window, or more than one, gives 0 and starts the count again. A window first seen at
        // poll 1 has steady 0, then 1, 2 and 3 at poll 4, so it must last about 90 ms.
        steady = now != 0 && now == seen ? steady + 1 : 0;
        seen = now;
        if (steady >= 3) return seen;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return 0;
}

bool TestX_Size(TestDisplay* x, unsigned long window, int* width, int* height) {
    XWindowAttributes a;
    *width = *height = -1;
    // On failure both sizes stay -1, also for callers of TestX_Grab.
    if (!x || !xlib.GetWindowAttributes(x->display, window, &a)) return false;
    *width = a.width;
    *height = a.height;
    return true;
}

void TestX_RequestClose(TestDisplay* x, unsigned long window) {
    if (!x) return;
    Display* d = x->display;
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = xlib.InternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)xlib.InternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    // The sync then pushes the request out of Xlib's buffer; it does not wait for the program to
    // react.
    xlib.SendEvent(d, window, False, NoEventMask, &e);
    xlib.Sync(d, False);
}

bool TestX_Grab(TestDisplay* x, unsigned long window, std::vector<uint32_t>* rgb, int* width, int* height) {
    if (!TestX_Size(x, window, width, height)) return false;
    // Null also when the server refuses the request, for example for a window partly off the
    // screen; *rgb is then untouched though the size is set.
    XImage* image = xlib.GetImage(x->display, window, 0, 0, (unsigned)*width, (unsigned)*height, AllPlanes, ZPixmap);
    if (!image) return false;
    auto channel = [](unsigned long pixel, unsigned long mask) {
        // An empty mask has no lowest set bit, so the loop below would never end.
        if (!mask) return 0u;
        int shift = 0;
        while (!(mask & 1)) mask >>= 1, ++shift;
        // Scales the channel to 0..255 whatever its width: red mask 0xF800 gives shift 11 and mask
        // 31, so 31 becomes 255 and 16 becomes 131.
        return (unsigned)(((pixel >> shift) & mask) * 255 / mask);
    };
    rgb->assign((size_t)*width * (size_t)*height, 0);
    for (int y = 0; y < *height; ++y)
        for (int px = 0; px < *width; ++px) {
            // XGetPixel and XDestroyImage are macros that call through the image itself, so they
            // need no entry in the Xlib table.
            unsigned long p = XGetPixel(image, px, y);
            (*rgb)[(size_t)y * *width + px] = channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                                              channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

void TestX_Remap(TestDisplay* x, unsigned long window) {
    if (!x) return;
    xlib.UnmapWindow(x->display, window);
    // The server has handled the unmap before the map is sent. It need not keep an unmapped
    // window's contents, so mapping brings the program Expose events; its repaint may still be
    // pending on return.
    xlib.Sync(x->display, False);
    xlib.MapWindow(x->display, window);
    xlib.Sync(x->display, False);
}
