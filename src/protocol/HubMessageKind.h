#pragma once

#include "model/EnumCases.h"

namespace kova {

// The kinds of message on the wire, carried as their exact, case-sensitive names.
enum class HubMessageKind {
    hello,
    challenge,
    auth,
    authOK,
    pairRequired,
    pairSubmit,
    paired,
    execute,
    result,
    ping,
    pong,
    error,
    requestApps,
    appList,
    requestIcon,
    icon,
    requestFileList,
    fileList,
    requestFile,
    fileChunk,
    scriptResult,
    setSchedule,
    typeText,
    requestSettings,
    settingsDoc,
    updateProfiles,
    updateAppearance,
    frontApp,
};

template <>
struct EnumCases<HubMessageKind> {
    using T = HubMessageKind;
    // Kinds have no display name; the raw value stands in for it.
    static constexpr auto cases = std::to_array<EnumCase<T>>({
        {T::hello, u"hello", "hello"},
        {T::challenge, u"challenge", "challenge"},
        {T::auth, u"auth", "auth"},
        {T::authOK, u"authOK", "authOK"},
        {T::pairRequired, u"pairRequired", "pairRequired"},
        {T::pairSubmit, u"pairSubmit", "pairSubmit"},
        {T::paired, u"paired", "paired"},
        {T::execute, u"execute", "execute"},
        {T::result, u"result", "result"},
        {T::ping, u"ping", "ping"},
        {T::pong, u"pong", "pong"},
        {T::error, u"error", "error"},
        {T::requestApps, u"requestApps", "requestApps"},
        {T::appList, u"appList", "appList"},
        {T::requestIcon, u"requestIcon", "requestIcon"},
        {T::icon, u"icon", "icon"},
        {T::requestFileList, u"requestFileList", "requestFileList"},
        {T::fileList, u"fileList", "fileList"},
        {T::requestFile, u"requestFile", "requestFile"},
        {T::fileChunk, u"fileChunk", "fileChunk"},
        {T::scriptResult, u"scriptResult", "scriptResult"},
        {T::setSchedule, u"setSchedule", "setSchedule"},
        {T::typeText, u"typeText", "typeText"},
        {T::requestSettings, u"requestSettings", "requestSettings"},
        {T::settingsDoc, u"settingsDoc", "settingsDoc"},
        {T::updateProfiles, u"updateProfiles", "updateProfiles"},
        {T::updateAppearance, u"updateAppearance", "updateAppearance"},
        {T::frontApp, u"frontApp", "frontApp"},
    });
};

}  // namespace kova
