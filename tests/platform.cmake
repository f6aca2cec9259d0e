# Unit tests of the Linux platform services that need no daemon (files, machine-info, the keysym table).
kova_add_test_folder(platform kova_platform_linux kova_platform_wayland PkgConfig::XKBCOMMON)
