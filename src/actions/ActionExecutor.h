#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QString>

#include "actions/ExecutionResult.h"
#include "model/DeckButton.h"

namespace kova {

class AccessibilityTrust;
class KeyboardPoster;
class ShortcutRunner;
class Workspace;

struct ActionServices {
    KeyboardPoster* keyboard = nullptr;
    AccessibilityTrust* trust = nullptr;
    Workspace* workspace = nullptr;
    ShortcutRunner* shortcuts = nullptr;
};

// Carries out on the desktop what a deck button stands for. Never throws: every outcome is
// an ExecutionResult, delivered exactly once — before the call returns for refusals and
// missing parameters, later on the main thread for launching, opening and shortcuts.
class ActionExecutor {
  public:
    using Completion = std::function<void(const ExecutionResult&)>;

    static constexpr int typedTextLimit = 5000;  // user-perceived characters
    static constexpr qsizetype textChunkUnits = 20;
    static constexpr std::chrono::milliseconds textChunkPause{8};
    static constexpr std::chrono::milliseconds strokePause{120};

    explicit ActionExecutor(ActionServices services);

    // Any button type but runScript.
    void execute(const DeckButton& button, const Completion& completion);
    // Types the text on the calling thread, pausing as it goes.
    ExecutionResult typeText(const std::optional<QString>& text);

    void launchApp(const std::optional<QString>& bundleId, const Completion& completion);
    // Posts on the calling thread, pausing between strokes.
    ExecutionResult sendKeystroke(const std::optional<QString>& keys);
    void runShortcut(const std::optional<QString>& name, const Completion& completion);
    void openURL(const std::optional<QString>& text, const Completion& completion);

    // The number of user-perceived characters (grapheme clusters) of `text`.
    static qsizetype characterCount(const QString& text);

  private:
    std::optional<ExecutionResult> refuseWithoutTrust();
    ExecutionResult sendMediaKeys(const QStringList& names);
    ExecutionResult sendStrokes(const QString& keys);

    ActionServices m_services;
};

}  // namespace kova
