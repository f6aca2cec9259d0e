kova_add_test_folder(hub GUI kova_hub kova_client)
