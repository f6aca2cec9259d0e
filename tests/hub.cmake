kova_add_test_folder(hub kova_hub kova_client)
