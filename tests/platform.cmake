# Unit tests of the Linux platform services that need no daemon (files, machine-info).
kova_add_test_folder(platform kova_platform_linux)
