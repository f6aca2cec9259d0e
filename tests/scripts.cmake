# Schedule rules, the script runner with real interpreters and processes, and the scheduler
# against real QSettings files, each under a scratch HOME.
kova_add_test_folder(scripts kova_scripts)
