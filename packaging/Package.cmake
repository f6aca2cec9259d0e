# The Debian package, built from the install rules with `cpack -G DEB` in the build folder:
# kovahub-companion_<version>_<arch>.deb. Its dependencies are the packages of the shared
# libraries the programs really link, found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovahub-companion)
set(CPACK_PACKAGE_VENDOR "KOVAHubCompanion developers")
set(CPACK_PACKAGE_CONTACT "KOVAHubCompanion developers <developers@kovahub-companion.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop companion of the KOVA.HUB phone button decks")
# The long description as dpkg shows it: CPack puts a space before every line, so each line
# here stays within 79 characters and a paragraph break would be a line of its own.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "KOVA.HUB shows decks of big buttons on a phone. The companion advertises"
    "itself on the local network, pairs with phones by a six-digit code and"
    "carries out their buttons on an X11 or Wayland desktop or a headless"
    "machine: applications, key combinations and media keys, web addresses and"
    "files, typed text and scripts, also on schedules."
    "It comes with a tray panel, a deck editor, a systemd user unit for"
    "headless use, and kovahub-phone, a command-line phone.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: libsecret, which the keychain library
# opens to reach the Secret Service, the SVG icon engine for the icons served to the phones,
# and the fallback icon theme.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0, libqt6svg6, hicolor-icon-theme")
# Qt's own translations (file dialogs, the text fields' menu) are a Recommends: without them
# those texts are English, but everything works.
string(JOIN ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS
    avahi-daemon "gnome-keyring | keepassxc" adwaita-icon-theme fonts-noto-cjk qt6-wayland
    qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsecret-tools")

include(CPack)
