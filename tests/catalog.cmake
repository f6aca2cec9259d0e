# The file catalog against real folders, files and links under a scratch home folder.
kova_add_test_folder(catalog kova_catalog)
