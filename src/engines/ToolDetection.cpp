#include "engines/ToolDetection.h"

#include "model/PathConstants.h"
#include "platform/Logging.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// Follows links, as a dangling link is no evidence of anything.
bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

std::string joined(const std::vector<std::string> &parts)
{
    std::string text;
    for (const std::string &part : parts) {
        if (!text.empty())
            text += ", ";
        text += part;
    }
    return text;
}

// Xcode and its simulators exist only on macOS: the probe always answers no on Linux, and says so.
bool detectXcode()
{
    qCInfo(lcToolDetection, "Xcode installed: %s", boolText(false));
    return false;
}

// The "IDE Caches" probe: editors in order, stopping at the first one found. The editors' Linux
// packages install below /usr/share; their data sits in the XDG config and cache folders.
bool detectEditors(const ToolLocations &at)
{
    const std::string &home = at.home;
    const bool vscodeExtensions = exists(home + "/.vscode/extensions");
    const bool vscodeApp = exists(at.systemPath("/usr/share/code"));
    const bool vscode = vscodeExtensions || vscodeApp;
    qCInfo(lcToolDetection, "VSCode installed: %s (extensions=%s, app=%s)", boolText(vscode),
        boolText(vscodeExtensions), boolText(vscodeApp));
    if (vscode)
        return true;

    const bool cursorApp = exists(at.systemPath("/usr/share/cursor"));
    const bool cursorExtensions = exists(home + "/.cursor/extensions");
    const bool cursorCache = exists(at.xdg.configFolder(home) + "/Cursor");
    const bool cursor = cursorApp || cursorExtensions || cursorCache;
    qCInfo(lcToolDetection, "Cursor installed: %s (app=%s, extensions=%s, cache=%s)",
        boolText(cursor), boolText(cursorApp), boolText(cursorExtensions), boolText(cursorCache));
    if (cursor)
        return true;

    const bool jetbrains = exists(at.xdg.cacheFolder(home) + "/JetBrains");
    qCInfo(lcToolDetection, "JetBrains installed: %s", boolText(jetbrains));
    return jetbrains;
}

} // namespace

std::string ToolLocations::systemPath(std::string_view absolute) const
{
    return systemRoot + std::string(absolute);
}

std::vector<std::string> ToolLocations::executableFolders() const
{
    return { systemPath("/usr/local/bin/"), systemPath("/home/linuxbrew/.linuxbrew/bin/"),
        systemPath("/usr/bin/"), home + "/.local/bin/", home + "/.linuxbrew/bin/" };
}

ToolLocations ToolLocations::system()
{
    return { PathConstants::homeDirectory(), {}, XdgEnvironment::system() };
}

namespace ToolDetection {

std::optional<std::string> findExecutable(
    const std::string &name, const std::vector<std::string> &folders)
{
    // A bare name only: a "/" or ".." would let the name leave the folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return std::nullopt;
    for (const std::string &folder : folders) {
        const std::string candidate = folder + name;
        struct stat info
        {
        };
        // Links are followed (these folders hold many), but only a regular file can be run.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)
            && ::access(candidate.c_str(), X_OK) == 0) {
            qCDebug(lcToolDetection, "Found executable %s at %s", name.c_str(), candidate.c_str());
            return candidate;
        }
    }
    return std::nullopt;
}

std::vector<std::string> detectTools(const ToolLocations &at)
{
    const std::string &home = at.home;
    const std::string cache = at.xdg.cacheFolder(home);
    const std::string data = at.xdg.dataFolder(home);
    const std::vector<std::string> folders = at.executableFolders();
    auto has = [&](const char *tool) { return findExecutable(tool, folders).has_value(); };
    std::vector<std::string> detected;
    auto note = [&](const char *category, bool installed) {
        if (installed)
            detected.emplace_back(category);
    };

    note("Xcode", detectXcode());

    const bool dockerDir = exists(home + "/.docker");
    const bool dockerBin = has("docker");
    qCInfo(lcToolDetection, "Docker installed: %s (dir=%s, bin=%s)",
        boolText(dockerDir || dockerBin), boolText(dockerDir), boolText(dockerBin));
    note("Docker", dockerDir || dockerBin);

    const bool colimaDir = exists(home + "/.colima");
    const bool colimaBin = has("colima");
    qCInfo(lcToolDetection, "Colima installed: %s (dir=%s, bin=%s)",
        boolText(colimaDir || colimaBin), boolText(colimaDir), boolText(colimaBin));
    note("Colima", colimaDir || colimaBin);

    const bool npm = exists(home + "/.npm");
    const bool nvm = exists(home + "/.nvm");
    // fnm keeps its versions in the XDG data folder, older releases in ~/.fnm.
    const bool fnm = exists(data + "/fnm") || exists(home + "/.fnm");
    const bool node = has("node");
    const bool nodeJs = npm || nvm || fnm || node;
    qCInfo(lcToolDetection, "Node.js installed: %s (npm=%s, nvm=%s, fnm=%s, node=%s)",
        boolText(nodeJs), boolText(npm), boolText(nvm), boolText(fnm), boolText(node));
    note("Node.js", nodeJs);

    const bool gradle = exists(home + "/.gradle");
    const bool sdk = exists(home + "/Android/Sdk");
    const bool avd = exists(home + "/.android/avd");
    const bool studioCaches = exists(cache + "/Google");
    const bool android = gradle || sdk || avd || studioCaches;
    qCInfo(lcToolDetection, "Android installed: %s (gradle=%s, sdk=%s, avd=%s, studioCaches=%s)",
        boolText(android), boolText(gradle), boolText(sdk), boolText(avd), boolText(studioCaches));
    note("Android", android);

    const bool pubCache = exists(home + "/.pub-cache");
    const bool flutterBin = has("flutter");
    const bool dartBin = has("dart");
    const bool flutter = pubCache || flutterBin || dartBin;
    qCInfo(lcToolDetection, "Flutter installed: %s (pubCache=%s, flutter=%s, dart=%s)",
        boolText(flutter), boolText(pubCache), boolText(flutterBin), boolText(dartBin));
    note("Flutter", flutter);

    const bool goPath = exists(home + "/go/pkg");
    const bool goBuildCache = exists(cache + "/go-build");
    // The official archive unpacks into /usr/local/go, whose bin folder is rarely linked elsewhere.
    const bool goBin
        = has("go") || findExecutable("go", { at.systemPath("/usr/local/go/bin/") }).has_value();
    const bool go = goPath || goBuildCache || goBin;
    qCInfo(lcToolDetection, "Go installed: %s (goPath=%s, buildCache=%s, goBin=%s)", boolText(go),
        boolText(goPath), boolText(goBuildCache), boolText(goBin));
    note("Go", go);

    const bool gem = exists(home + "/.gem");
    const bool rbenv = exists(home + "/.rbenv");
    const bool rvm = exists(home + "/.rvm");
    const bool cocoapods = exists(home + "/Library/Caches/CocoaPods"); // its cache on Linux too
    const bool ruby = gem || rbenv || rvm || cocoapods;
    qCInfo(lcToolDetection, "Ruby installed: %s (gem=%s, rbenv=%s, rvm=%s, cocoapods=%s)",
        boolText(ruby), boolText(gem), boolText(rbenv), boolText(rvm), boolText(cocoapods));
    note("Ruby", ruby);

    const bool maven = exists(home + "/.m2");
    qCInfo(lcToolDetection, "Maven installed: %s", boolText(maven));
    note("Maven", maven);

    const bool rust = exists(home + "/.cargo");
    qCInfo(lcToolDetection, "Rust installed: %s", boolText(rust));
    note("Rust", rust);

    const bool pip = exists(cache + "/pip");
    const bool python3 = has("python3");
    const bool conda
        = exists(home + "/.conda") || exists(home + "/miniconda3") || exists(home + "/anaconda3");
    const bool pyenv = exists(home + "/.pyenv");
    const bool virtualenvs = exists(home + "/.virtualenvs");
    const bool poetry = exists(cache + "/pypoetry");
    // pipx keeps its home in the XDG data folder, or in ~/.local/pipx where that already exists.
    const bool pipx = exists(data + "/pipx") || exists(home + "/.local/pipx");
    const bool python = pip || python3 || conda || pyenv || virtualenvs || poetry || pipx;
    qCInfo(lcToolDetection,
        "Python installed: %s (pip=%s, python3=%s, conda=%s, pyenv=%s, virtualenvs=%s, "
        "poetry=%s, pipx=%s)",
        boolText(python), boolText(pip), boolText(python3), boolText(conda), boolText(pyenv),
        boolText(virtualenvs), boolText(poetry), boolText(pipx));
    note("Python", python);

    // Linuxbrew's shared prefix, or the one in the home where it was installed without sudo.
    const bool homebrew
        = exists(at.systemPath("/home/linuxbrew/.linuxbrew")) || exists(home + "/.linuxbrew");
    qCInfo(lcToolDetection, "Homebrew installed: %s", boolText(homebrew));
    note("Homebrew", homebrew);

    note("IDE Caches", detectEditors(at));
    detected.emplace_back("General");

    qCInfo(lcToolDetection, "Detected categories: %s", joined(detected).c_str());
    return detected;
}

} // namespace ToolDetection
