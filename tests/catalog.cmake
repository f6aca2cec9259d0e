# The file catalog and the GIO application catalog against real folders, files, links and
# desktop files under a scratch home folder, in an offscreen GUI application (icons are drawn).
kova_add_test_folder(catalog GUI kova_catalog kova_platform_linux_catalog)
