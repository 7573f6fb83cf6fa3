// The file manager's cost of a scene's picture: one run of tumble-thumbnailer, the way
// a file manager starts it for every scene file of a folder, cycling through the four
// example scenes. Next to it, the bare start of the same program (--help), which no
// work on drawing or scaling can make cheaper.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the thumbnailer with `args`, its output to /dev/null; its exit status.
int RunThumbnailer(const std::vector<std::string>& args) {
    std::vector<char*> argv = {const_cast<char*>(TUMBLE_THUMBNAILER)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&quiet);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ThumbnailerStart(benchmark::State& state) {
    for (auto _ : state)
        if (RunThumbnailer({"--help"}) != 0) state.SkipWithError("tumble-thumbnailer --help failed");
}
BENCHMARK(BM_ThumbnailerStart)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Thumbnail(benchmark::State& state) {
    const std::string examples = std::string(TUMBLE_SOURCE_DIR) + "/examples/Scene00";
    char dir[] = "/tmp/bench_thumbnail-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string out = std::string(dir) + "/thumb.png", size = std::to_string(state.range(0));
    int n = 0;
    for (auto _ : state) {
        std::string scene = examples + std::to_string(n++ % 4) + ".scn";
        if (RunThumbnailer({"-s", size, scene, out}) != 0) {
            state.SkipWithError("tumble-thumbnailer failed");
            break;
        }
    }
    unlink(out.c_str());
    rmdir(dir);
}
BENCHMARK(BM_Thumbnail)->Arg(128)->Arg(256)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
