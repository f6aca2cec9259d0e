// Tells the KOVAHubCompanion which application has the focus. GNOME Shell lends ordinary
// clients no list of windows, so this extension exports one object on the shell's own
// session-bus connection: callers know that what comes from org.gnome.Shell comes from the
// shell. It shows nothing.
//
//   /io/kovahub/FrontApplication, io.kovahub.FrontApplication
//     GetFocused() -> (s appId, s wmClass)   the focused window, or two empty strings
//     FocusChanged(s appId, s wmClass)       on every change of the focused window
//
// appId is the id of the application Shell.WindowTracker assigns the window, without
// ".desktop", and empty when the window belongs to no installed application; wmClass is the
// window's WM_CLASS class (a Wayland window's app_id).
'use strict';

const { GLib, Gio, Shell } = imports.gi;

const objectPath = '/io/kovahub/FrontApplication';
const interfaceXml = `
<node>
  <interface name="io.kovahub.FrontApplication">
    <method name="GetFocused">
      <arg type="s" name="appId" direction="out"/>
      <arg type="s" name="wmClass" direction="out"/>
    </method>
    <signal name="FocusChanged">
      <arg type="s" name="appId"/>
      <arg type="s" name="wmClass"/>
    </signal>
  </interface>
</node>`;

function applicationOf(window) {
    if (!window)
        return ['', ''];
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    let appId = '';
    // A window-backed application ("window:N") names no installed one.
    if (app && !app.is_window_backed())
        appId = (app.get_id() || '').replace(/\.desktop$/, '');
    return [appId, window.get_wm_class() || ''];
}

class FrontApplication {
    GetFocused() {
        return applicationOf(global.display.focus_window);
    }
}

class Extension {
    enable() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(interfaceXml, new FrontApplication());
        this._exported.export(Gio.DBus.session, objectPath);
        this._focusHandler = global.display.connect('notify::focus-window', () => {
            const [appId, wmClass] = applicationOf(global.display.focus_window);
            this._exported.emit_signal('FocusChanged',
                new GLib.Variant('(ss)', [appId, wmClass]));
        });
    }

    disable() {
        global.display.disconnect(this._focusHandler);
        this._focusHandler = 0;
        this._exported.unexport();
        this._exported = null;
    }
}

function init() {
    return new Extension();
}
