# Unit tests of the platform services that need no daemon (the home folder, files, machine-info,
# the keysym table, the colour-scheme reader against a Settings portal on a private bus).
kova_add_test_folder(platform kova_platform_linux kova_platform_wayland kova_platform_portal
                     PkgConfig::XKBCOMMON)
