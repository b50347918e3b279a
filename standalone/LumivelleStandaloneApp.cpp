// The standalone application: JUCE's plug-in window and audio device
// handling, plus one thing JUCE's own application does not do: telling the
// user when the audio system saved in the settings (typically JACK) could
// not be opened and another took its place, instead of carrying on silently.

#include "standalone/AudioFallback.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <iostream>

namespace
{
// Returns the "deviceType" attribute of the "audioSetup" XML in the settings. It is empty when
// there are no settings, no saved setup or no such attribute, and describeAudioFallback then
// reports nothing.
juce::String savedAudioSystem (juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return {};
    const auto setup = settings->getXmlValue ("audioSetup");
    return setup != nullptr ? setup->getStringAttribute ("deviceType") : juce::String();
}

// The settings file is named after the application with the suffix ".settings". It lives in
// ~/.config on Linux and BSD, and under Application Support on macOS.
juce::PropertiesFile::Options settingsOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    return options;
}
} // namespace

class LumivelleStandaloneApp final : public juce::JUCEApplication
{
public:
    LumivelleStandaloneApp() { properties.setStorageParameters (settingsOptions (getApplicationName())); }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        auto* settings = properties.getUserSettings();
        // The saved system is read before the window is built from the same settings, so the
        // comparison uses what was stored at startup.
        const auto saved = savedAudioSystem (settings);
        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), settings,
            false);
        window->setVisible (true);
        // This must follow the window's creation, because the report reads the window's device
        // manager.
        reportAudioFallback (saved);
    }

    void shutdown() override
    {
        // The window holds a pointer to the user settings owned by properties, so it is destroyed
        // before pending changes are saved.
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        // The plug-in state is saved first, while the window still exists, before any modal
        // dialogs are dismissed.
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        // If any modal components had to be cancelled, quitting is retried through the application
        // instance after 100 ms; otherwise the application quits at once.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        else
            quit();
    }

private:
    void reportAudioFallback (const juce::String& saved)
    {
        auto& devices = window->pluginHolder->deviceManager;
        // A type counts as opened only when a device is actually current. Otherwise it is empty,
        // and the message says no device is open.
        const auto opened =
            devices.getCurrentAudioDevice() != nullptr ? devices.getCurrentAudioDeviceType() : juce::String();
        const auto message = describeAudioFallback (saved, opened);
        if (message.isEmpty())
            return;
        // The message is printed to stderr as well as shown in an asynchronous warning box.
        std::cerr << message << std::endl;
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Audio", message);
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new LumivelleStandaloneApp();
}
