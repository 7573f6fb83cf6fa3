// Reading a replay script: one command a line, '#' starts a comment.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app.h"
#include "backend_common.h"
#include "replay.h"

// The words of a line after its comment is cut off.
static std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isspace((unsigned char)line[i])) i++;
        size_t start = i;
        while (i < line.size() && !isspace((unsigned char)line[i])) i++;
        // Blanks at the end of a line can run the index out with no word begun, as after "up" in
        // "up \n"; `i` then equals `start` and no empty word is added.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The rest of the line after its first word, without surrounding blanks: file
// and directory names may contain spaces.
static std::string RestOfLine(const std::string& line, const std::string& first) {
    // `first` is the line's first word, so the first match is that word itself even when its text
    // recurs: in "shot shot.png" the rest starts at offset 4. An empty `first` matches at offset
    // 0, which leaves only the trimming.
    size_t start = line.find(first) + first.size();
    size_t end = line.size();
    while (start < end && isspace((unsigned char)line[start])) start++;
    while (end > start && isspace((unsigned char)line[end - 1])) end--;
    return line.substr(start, end - start);
}

// Accepts a word only when all of it is one number within min..max; otherwise *value is left
// alone. Base 16 demands the 0x prefix, so "13" is refused there while "0x0D" gives 13.
static bool ParseInteger(const std::string& word, int base, int64_t min, int64_t max, int64_t* value) {
    if (word.empty()) return false;
    const char* text = word.c_str();
    if (base == 16) {
        if (word.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
        text += 2;
    }
    // strtoll would itself skip blanks and take a plus sign, so the first character is checked
    // here and "+5" is refused. A lone "-" gets past, but converts nothing and fails the *end test
    // below.
    if (!isdigit((unsigned char)text[0]) && text[0] != '-' && !(base == 16 && isxdigit((unsigned char)text[0])))
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long parsed = strtoll(text, &end, base);
    if (errno != 0 || *end != '\0' || parsed < min || parsed > max) return false;
    *value = parsed;
    return true;
}

// Tries the table of names, then a single digit, then a hexadecimal code from 0x01 to 0xFF. "7"
// gives the character code 55.
static bool ParseKey(const std::string& word, int32_t* code) {
    for (const BackendKeyName& key : kBackendKeyNames) {
        if (word == key.name) {
            *code = key.code;
            return true;
        }
    }
    if (word.size() == 1 && word[0] >= '0' && word[0] <= '9') {
        *code = word[0];  // the digit keys' codes are their characters
        return true;
    }
    int64_t value;
    if (!ParseInteger(word, 16, 0x01, 0xFF, &value)) return false;
    *code = (int32_t)value;
    return true;
}

// Parses one line into the script; returns an empty string or what is wrong.
static std::string ParseLine(const std::string& line, int32_t number, bool* running, ReplayScript* script) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) return "";
    const std::string& name = words[0];
    size_t args = words.size() - 1;

    // Zeroed, so that fields the chosen op does not use hold 0. The command joins the script only
    // at the end, once its checks have passed.
    ReplayCommand command = {};
    command.line = number;

    if (name == "screen" || name == "dir" || name == "scene") {
        // All three are fixed when the program starts, before the script's first event.
        if (*running) return name + " must come before the first event";
        if (name == "screen") {
            if (args != 1) return "screen needs one profile: 240x320, 320x240 or 480x640";
            if (!Backend_ParseScreen(words[1], &script->width, &script->height))
                return "unknown screen profile '" + words[1] + "' (240x320, 320x240 or 480x640)";
        } else if (name == "dir") {
            std::string dir = RestOfLine(line, name);
            if (dir.empty()) return "dir needs a path";
            // "runs" and "runs/" both end up as "runs/".
            if (dir.back() != '/') dir += '/';
            script->dir = dir;
        } else {
            script->scene = RestOfLine(line, name);
            script->scene_line = number;
            if (script->scene.empty()) return "scene needs a file name";
        }
        return "";
    }

    if (name == "down" || name == "move") {
        int64_t x, y;
        if (args != 2) return name + " needs X and Y";
        if (!ParseInteger(words[1], 10, INT16_MIN, INT16_MAX, &x) ||
            !ParseInteger(words[2], 10, INT16_MIN, INT16_MAX, &y))
            return name + " needs whole-number coordinates, not '" + words[1] + " " + words[2] + "'";
        command.op = REPLAY_EVENT;
        command.event.type = name == "down" ? PLATFORM_STYLUS_DOWN : PLATFORM_STYLUS_MOVE;
        command.event.x = (int32_t)x;
        command.event.y = (int32_t)y;
    } else if (name == "up") {
        if (args != 0) return "up takes no arguments";
        command.op = REPLAY_EVENT;
        command.event.type = PLATFORM_STYLUS_UP;
    } else if (name == "key" || name == "keyup") {
        if (args != 1) return name + " needs one key";
        if (!ParseKey(words[1], &command.event.key))
            return "unknown key '" + words[1] +
                   "' (enter, escape, up, down, left, right, f1, f2, f8, f9, lwin, 0..9 or a code like 0x0D)";
        command.op = REPLAY_EVENT;
        command.event.type = name == "key" ? PLATFORM_KEY_DOWN : PLATFORM_KEY_UP;
    } else if (name == "frames") {
        if (args != 1 || !ParseInteger(words[1], 10, 1, INT32_MAX, &command.frames))
            return "frames needs a count of at least 1";
        command.op = REPLAY_FRAMES;
    } else if (name == "shot" || name == "dump" || name == "census") {
        // The words are not counted here: "shot my screen.png" names the file "my screen.png".
        command.file = RestOfLine(line, name);
        if (command.file.empty()) return name + " needs a file name";
        command.op = name == "shot" ? REPLAY_SHOT : name == "dump" ? REPLAY_DUMP : REPLAY_CENSUS;
    } else if (name == "tool") {
        const tool_type* tool = args == 1 ? Tool_Named(words[1].c_str()) : nullptr;
        // The count is tested before the lookup's result, because the message for an unknown tool
        // quotes words[1], which a bare "tool" does not have.
        if (args != 1) return std::string("tool needs one name: ") + Tool_Names();
        if (!tool) return "unknown tool '" + words[1] + "' (" + Tool_Names() + ")";
        command.op = REPLAY_TOOL;
        command.tool = tool->id;
    } else if (name == "gif") {
        // The count is the last word, so that the file name may contain spaces.
        if (args < 2) return "gif needs a file name and a count of frames";
        if (!ParseInteger(words.back(), 10, 1, INT32_MAX, &command.frames))
            return "gif needs a count of at least 1 frames, not '" + words.back() + "'";
        std::string rest = RestOfLine(line, name);
        // For "gif my clip.gif 30", `rest` is "my clip.gif 30" and, being trimmed, ends in the
        // count. Dropping those 2 characters and trimming again leaves "my clip.gif".
        command.file = RestOfLine(rest.substr(0, rest.size() - words.back().size()), "");
        command.op = REPLAY_GIF;
    } else if (name == "speed") {
        // A wrong number of words becomes -1 as well, so one message covers it and an unknown
        // name.
        int speed = args == 1 ? Time_SpeedByName(words[1].c_str()) : -1;
        if (speed < 0) return "speed needs one of 1, 1/2, 1/4 or 2";
        command.op = REPLAY_SPEED;
        command.speed = (uint8_t)speed;
    } else if (name == "material") {
        int material = args == 1 ? Phy_MaterialByName(words[1].c_str()) : -1;
        if (material < 0) return "material needs one of wood, rubber, ice or metal";
        command.op = REPLAY_MATERIAL;
        command.material = (uint8_t)material;
    } else if (name == "step") {
        if (args != 0) return "step takes no arguments";
        command.op = REPLAY_STEP;
    } else if (name == "quit") {
        if (args != 0) return "quit takes no arguments";
        command.op = REPLAY_QUIT;
    } else {
        return "unknown command '" + name + "'";
    }

    *running = true;
    // Blank lines and the three settings have returned by now, so they leave *running false and
    // further settings may follow them.
    script->commands.push_back(command);
    return "";
}

// Stops at the first wrong line. Commands parsed before it stay in *script, so its contents are a
// whole script only when the result is true; *error is written only on failure.
bool Replay_ParseScript(FILE* in, ReplayScript* script, std::string* error) {
    char* buffer = nullptr;
    size_t capacity = 0;
    int32_t number = 0;
    bool running = false;
    std::string wrong;
    ssize_t length;
    // `wrong` is tested before reading, so `number` stays at the line that failed. getline reuses
    // and grows one buffer, which is freed once after the loop.
    while (wrong.empty() && (length = getline(&buffer, &capacity, in)) >= 0) {
        number++;
        std::string line(buffer, (size_t)length);
        size_t hash = line.find('#');
        // Cut before the words are split, so '#' ends a file name too: "shot a#b.png" names the
        // file "a".
        if (hash != std::string::npos) line.resize(hash);
        wrong = ParseLine(line, number, &running, script);
    }
    free(buffer);
    if (wrong.empty() && ferror(in)) {
        number++;
        wrong = "cannot read the script: " + std::string(strerror(errno));
    }
    if (wrong.empty()) return true;
    *error = std::to_string(number) + ": " + wrong;
    return false;
}
