#pragma once

#include <glib-object.h>
#include <memory>

// Owning pointers for what GLib and GIO hand over to the caller ("transfer full"), so that every
// early return gives the reference back.
namespace kova {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A list of GObjects, such as g_app_info_get_all() returns: the list and each reference in it.
struct GObjectListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using GObjectList = std::unique_ptr<GList, GObjectListFree>;

// A string GLib allocated, freed with g_free.
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFree>;

}  // namespace kova
