#include "support.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "ZBlib.h"
#include "headless/headless.h"

namespace fs = std::filesystem;

void Test_StartWorld(MyDestructionListener* listener) {
    Headless_Reset();
    ZB_Init();
    InitWorld();
    Box2D_Stuff.world->SetDestructionListener(listener);
}

bool Test_StartFrameLoop(uint16_t backdrop) {
    Headless_Reset();
    zb_resetframeloop();
    zb_choosescreenmode();
    ZB_ResetBg();
    ZB_Init();
    for (int i = 1; i < ZB_NWINDOWS; ++i) ZB_SetWindowLimits((uint8_t)i, 0, 0, 0, 0);
    zb_bgcolor = backdrop;
    zb_showfps = 0;
    ZB_SetFrameRate(30);
    return Platform_OpenWindow(ZB_WIDTH, HEIGHT, "test", MainProc);
}

ZB_Sprite* Test_Image(uint16_t color, int16_t w, int16_t h, bool framed) {
    static std::deque<std::vector<uint16_t>> pixels;
    static std::deque<ZB_Sprite> images;
    std::vector<uint16_t>& p = pixels.emplace_back((size_t)w * h, color);
    for (int y = 0; framed && y < h; y++)
        for (int x = 0; x < w; x++)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) p[(size_t)y * w + x] = 0xF81F;
    ZB_Sprite& image = images.emplace_back();
    image.data = p.data();
    image.kind = 2;
    image.opaque = framed ? 0 : 1;
    image.width = w;
    image.height = h;
    return &image;
}

std::string Test_Shell(const std::string& command, int* status) {
    std::string text;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return text;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) text += buffer;
    int raw = pclose(p);
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return text;
}

std::string Test_ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Test_WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Test_Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int Test_Wait(pid_t pid, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A display number no X server on this machine uses: no lock file, and no socket of
// that name, in the file system or in the abstract namespace. The abstract sockets
// matter: a server started in another PID namespace (another container, another CI
// job) keeps a lock file whose process this one cannot see, so a server started here
// takes the lock as stale and shares the number, and then clients reach the other
// server first. Numbers start from this process's id so that suites started together
// try different ones.
static int FreeDisplay() {
    std::vector<std::string> sockets = Test_Lines(Test_ReadFile("/proc/net/unix"));
    for (int i = 0; i < 1000; ++i) {
        std::string n = std::to_string(100 + (getpid() + i) % 1000);
        std::string path = "/tmp/.X11-unix/X" + n;
        bool used = access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0 || access(path.c_str(), F_OK) == 0;
        for (const std::string& line : sockets) {  // the path is the last field
            std::string name = line.substr(line.find_last_of(' ') + 1);
            used = used || name == path || name == "@" + path;
        }
        if (!used) return std::stoi(n);
    }
    return -1;
}

// By default an X server resets itself whenever its last client leaves (after every
// xdotool call and every tumble), and a client that connects during the reset is
// refused; on a loaded machine the reset can even fail and end the server. -noreset
// keeps it up until it is stopped.
std::string Test_StartXvfb(pid_t* pid, const std::string& log, int seconds) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return "";
    int number = FreeDisplay();
    if (number < 0) return "";
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid_t parent = getpid();
    *pid = fork();
    if (*pid == 0) {
        Test_EndWithParent(SIGTERM, parent);  // Xvfb removes its lock and socket on SIGTERM
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        int logfd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(devnull, 0), dup2(devnull, 1), dup2(logfd >= 0 ? logfd : devnull, 2);
        std::string fd = std::to_string(fds[1]);
        std::string name = ":" + std::to_string(number);
        execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
              "-screen", "0", "1280x1024x24", (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number once it accepts clients, then a newline in a
    // write of its own. Closing the pipe before that newline is read makes the second
    // write fail, and Xvfb ends itself over it.
    std::string written;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (written.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p = {fds[0], POLLIN, 0};
        char part[32];
        ssize_t n = poll(&p, 1, 1000) == 1 ? read(fds[0], part, sizeof part) : 0;
        if (n < 0 || (n == 0 && (p.revents & POLLHUP))) break;  // Xvfb ended without a number
        written.append(part, n > 0 ? (size_t)n : 0);
    }
    close(fds[0]);
    size_t end = written.find('\n');
    return end == std::string::npos ? "" : ":" + written.substr(0, end);
}

std::map<std::string, std::vector<uint8_t>> Test_Snapshot(const fs::path& dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::vector<uint8_t>& bytes = files[entry.path().filename()];
        std::error_code error;
        if (!entry.is_regular_file(error)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

namespace {

struct GifSource {
    const std::string* bytes;
    size_t at;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int size) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    size_t n = std::min((size_t)size, source->bytes->size() - source->at);
    memcpy(out, source->bytes->data() + source->at, n);
    source->at += n;
    return (int)n;
}

// Draws one decoded image over the canvas.
void DrawGifImage(const GifFileType* gif, int i, std::vector<uint32_t>* canvas, int* delay) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control = {};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(const_cast<GifFileType*>(gif), i, &control);
    *delay = control.DelayTime;
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; y++) {
        for (int x = 0; x < d.Width; x++) {
            int index = image.RasterBits[(size_t)y * d.Width + x];
            bool inside = d.Left + x < gif->SWidth && d.Top + y < gif->SHeight && index < map->ColorCount;
            if (index == control.TransparentColor || !inside) continue;
            const GifColorType& c = map->Colors[index];
            (*canvas)[(size_t)(d.Top + y) * gif->SWidth + d.Left + x] = (uint32_t)c.Red << 16 | c.Green << 8 | c.Blue;
        }
    }
}

}  // namespace

bool Test_DecodeGif(const std::string& bytes, TestClip* clip) {
    GifSource source = {&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadGifBytes, &error);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK;
    if (ok) {
        clip->width = gif->SWidth;
        clip->height = gif->SHeight;
        std::vector<uint32_t> canvas((size_t)gif->SWidth * gif->SHeight, 0);
        for (int i = 0; i < gif->ImageCount; i++) {
            int delay = 0;
            DrawGifImage(gif, i, &canvas, &delay);
            clip->frames.push_back(canvas);
            clip->delays.push_back(delay);
        }
    }
    DGifCloseFile(gif, &error);
    return ok;
}

void Test_WritePng(const char* path, const uint16_t* pixels, int width, int height, int stride) {
    FILE* fp = fopen(path, "wb");
    ASSERT_NE(fp, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, fp);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(3 * width);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint16_t p = pixels[y * stride + x];
            row[3 * x] = (uint8_t)((p >> 11) * 255 / 31);
            row[3 * x + 1] = (uint8_t)(((p >> 5) & 63) * 255 / 63);
            row[3 * x + 2] = (uint8_t)((p & 31) * 255 / 31);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(fp);
}

bool Test_ReadPng(const fs::path& path, Test_Picture* picture) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture->width = image.width;
    picture->height = image.height;
    picture->rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

void Test_EndWithParent(int signal, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, signal);
    if (getppid() != parent) _exit(127);  // the parent died before the request took hold
}

void Test_Pass(const std::function<void()>& dispatch) {
    ZB_ResetVecto(3);
    dispatch();
    if (Box2D_Stuff.playing) Box2D_Stuff.world->Step(1.0f / 30.0f, 10, 10);
    UpdateAll(load_used);
    load_used = 0;
}
