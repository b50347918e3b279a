#include "presets/ManualLink.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
// Desktop openers first; then browsers that take a URL as their argument.
constexpr const char* openers[] = { "xdg-open", "x-www-browser", "firefox", "chromium" };
} // namespace

juce::File ManualLink::installedManual()
{
    return juce::File ("/usr/share/doc/lumivelle/manual/index.html");
}

juce::URL ManualLink::manualURL (const juce::File& offline)
{
    if (offline.existsAsFile())
        return juce::URL (offline);
    return juce::URL (juce::String ("https://") + LUMIVELLE_MANUAL_HOST + "/manual");
}

juce::String ManualLink::findOpener (const juce::String& searchPath)
{
    for (const auto* name : openers)
        for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", ""))
        {
            // Only absolute folders: a relative PATH entry would depend on the
            // host's working folder.
            if (! juce::File::isAbsolutePath (folder))
                continue;
            const auto candidate = juce::File (folder).getChildFile (name).getFullPathName();
            if (access (candidate.toRawUTF8(), X_OK) == 0 && juce::File (candidate).existsAsFile())
                return candidate;
        }
    return {};
}

bool ManualLink::openWithDesktop (const juce::URL& url)
{
    const auto opener = findOpener (juce::SystemStats::getEnvironmentVariable ("PATH", {}));
    if (opener.isEmpty())
        return false;

    const auto address = url.toString (true);
    char* const argv[] = { const_cast<char*> (opener.toRawUTF8()), const_cast<char*> (address.toRawUTF8()), nullptr };
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    posix_spawn_file_actions_addopen (&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const auto started = posix_spawn (&child, argv[0], &quiet, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy (&quiet);
    if (! started)
        return false;

    // Openers hand the page to a browser and end; waiting for that here
    // keeps the host from collecting a finished child it never started.
    std::thread ([child] { waitpid (child, nullptr, 0); }).detach();
    return true;
}

juce::String ManualLink::whereTheManualIs (const juce::URL& url)
{
    const auto place = url.isLocalFile() ? url.getLocalFile().getFullPathName() : url.toString (false);
    return "No web browser was found to open the manual. It is at\n" + place;
}
