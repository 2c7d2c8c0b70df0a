#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/FrontendFixture.h"
#include "platform/io/JsonFile.h"
#include "support/TestEngine.h"

namespace frontend {
namespace {

using namespace std::chrono_literals;

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A child process, ended and reaped when it goes out of scope.
class Child {
public:
    // Runs `args` with the extra environment settings; its standard output goes to `output`.
    Child(const std::vector<std::string>& args, const std::vector<std::string>& environment, int output) {
        _pid = fork();
        if (_pid == 0) {
            for (const std::string& setting : environment) {
                putenv(const_cast<char*>(setting.c_str()));
            }
            unsetenv("SDL_VIDEODRIVER");
            dup2(output, STDOUT_FILENO);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);
            std::vector<char*> argv;
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Child() {
        if (_pid > 0 && !_status) {
            kill(_pid, SIGTERM);
            Wait(5s);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit status once the child has ended within `limit`.
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!_status) {
            int raw = 0;
            if (waitpid(_pid, &raw, WNOHANG) == _pid) {
                _status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            } else if (std::chrono::steady_clock::now() > deadline) {
                break;
            } else {
                std::this_thread::sleep_for(20ms);
            }
        }
        return _status;
    }

private:
    pid_t _pid = -1;
    std::optional<int> _status;
};

// Reads what a command prints, or nothing when it fails.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            text += buffer;
        }
        if (pclose(pipe) != 0) {
            text.clear();
        }
    }
    return text;
}

template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A virtual X display with `stillshot play` in a window on it, driven by xdotool.
class PlayWindow : public ::testing::Test {
protected:
    testing_support::TemporaryFolder folder;
    std::filesystem::path trace = folder.Path() / "trace.jsonl";
    std::optional<Child> server;
    std::optional<Child> game;
    std::string xdotool;
    std::string window;

    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) {
            GTEST_SKIP() << "needs Xvfb and xdotool on the PATH (Debian packages xvfb and xdotool)";
        }
        // Xvfb picks a free display itself and prints its number.
        int displayPipe[2];
        ASSERT_EQ(pipe(displayPipe), 0);
        server.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "800x1100x24",
                                                "-nolisten", "tcp"},
                       std::vector<std::string>{}, displayPipe[1]);
        close(displayPipe[1]);
        std::string number;
        for (char c = 0; read(displayPipe[0], &c, 1) == 1 && c != '\n';) {
            number += c;
        }
        close(displayPipe[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        _display = "DISPLAY=:" + number;
        xdotool = "env " + _display + " xdotool ";
    }

    // Starts the game with these arguments after `play`, tracing to `trace`, and finds its window.
    void Play(const std::vector<std::string>& args) {
        std::vector<std::string> command{STILLSHOT_BINARY, "play", "--prefs", (folder.Path() / "prefs.json").string(),
                                         "--trace", trace.string(), "--seconds", "60"};
        command.insert(command.end(), args.begin(), args.end());
        const int quiet = open("/dev/null", O_WRONLY);
        game.emplace(command, std::vector<std::string>{_display}, quiet);
        close(quiet);
        // A slow start (a sanitizer build on a busy machine) may take a while; a window that SDL
        // makes and drops while probing the driver can make one search fail, so searches repeat.
        ASSERT_TRUE(WaitFor(
            [&] {
                window = Output(xdotool + "search --onlyvisible --name '^Stillshot$' 2>/dev/null | head -n 1");
                return !window.empty();
            },
            90s))
            << "no window appeared";
        window = window.substr(0, window.find('\n'));
    }

    // A click in the middle of the 540 × 960 window, at once, as the window takes the focus: a
    // player's first click must count too.
    void ClickTheMiddle() {
        ASSERT_EQ(std::system((xdotool + "mousemove --window " + window + " 270 480 click 1").c_str()), 0);
    }

    bool TraceShows(const std::string& text) {
        return WaitFor([&] { return ReadFile(trace).find(text) != std::string::npos; }, 60s);
    }

    void QuitWithEscape() {
        ASSERT_EQ(std::system((xdotool + "key Escape").c_str()), 0);
        EXPECT_EQ(game->Wait(20s), 0) << "Escape did not end the game";
    }

private:
    std::string _display;
};

TEST_F(PlayWindow, ARealClickOnTheTapSurfaceReachesTheButtonAndEscapeQuits) {
    Play({"--assets", frontend_testing::FixtureAssets.string(), "--scene", "2", "--trace-kinds", "text,end"});
    ClickTheMiddle();
    EXPECT_TRUE(TraceShows("\"tapped\"")) << "the click never reached the button:\n" << ReadFile(trace);
    QuitWithEscape();
    std::vector<platform::Json> records;
    std::istringstream lines(ReadFile(trace));
    for (std::string line; std::getline(lines, line);) {
        records.push_back(platform::Json::parse(line));
    }
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["kind"], "text");
    EXPECT_EQ(records[0]["object"], "Canvas/Status");
    EXPECT_EQ(records[0]["value"], "tapped");
    EXPECT_EQ(records[1]["kind"], "end");
}

TEST_F(PlayWindow, ARealClickOnTheShippedLevelStartsTheOpeningFlight) {
    Play({"--trace-kinds", "scene,event"});
    ASSERT_TRUE(TraceShows("\"index\":1")) << "the level never loaded:\n" << ReadFile(trace);
    ClickTheMiddle();
    EXPECT_TRUE(TraceShows("\"OnFirstTap\"")) << "the click never started the flight:\n" << ReadFile(trace);
    EXPECT_TRUE(TraceShows("\"OnStartGame\"")) << ReadFile(trace);
    QuitWithEscape();
}

}  // namespace
}  // namespace frontend
