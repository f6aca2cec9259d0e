# Unit tests of the platform services that need no daemon (the home folder, files, machine-info,
# the keysym table).
kova_add_test_folder(platform kova_platform_linux kova_platform_wayland PkgConfig::XKBCOMMON)
