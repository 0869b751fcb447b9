// The shell's core script API. `__APPSHELL__` and `__APPSHELL_IIFE__` hold the same
// object; its own enumerable keys are the core namespaces.
//
// Layout: `shared` holds what every namespace builds on (invoke, Channel, Resource,
// the page's labels); each namespace is one entry of `namespaces`, built from
// `shared`. Namespaces of the built-in modules are added to `namespaces` below the
// `event` entry, in the same form.
var __APPSHELL_IIFE__ = (function () {
  'use strict';
  const internals = window.__APPSHELL_INTERNALS__;

  // Set through the mocks namespace: a page-side stand-in for the shell.
  const mocked = { ipc: null, label: null };

  function invoke(cmd, args, options) {
    if (mocked.ipc !== null) return Promise.resolve().then(() => mocked.ipc(cmd, args === undefined ? {} : args));
    return internals.invoke(cmd, args === undefined ? {} : args, options);
  }

  function transformCallback(callback, once) {
    return internals.transformCallback(callback, once === true);
  }

  // A stream of messages from one command. Items arrive through the channel's callback
  // as {message, index} or {end: true, index}, in any order; the channel hands the
  // messages out in index order and closes once every message before the end index
  // has been handed out.
  class Channel {
    #onmessage = function () {};
    #nextIndex = 0;
    #held = new Map();
    #endIndex = undefined;

    constructor(onmessage) {
      if (typeof onmessage === 'function') this.#onmessage = onmessage;
      this.id = transformCallback((item) => this.#receive(item), false);
    }

    get onmessage() {
      return this.#onmessage;
    }

    set onmessage(handler) {
      this.#onmessage = handler;
    }

    #receive(item) {
      const index = item.index;
      if ('end' in item) {
        if (index === this.#nextIndex) this.#close();
        else this.#endIndex = index;
        return;
      }
      if (index !== this.#nextIndex) {
        this.#held.set(index, item.message);
        return;
      }
      this.#handOut(item.message);
      while (this.#held.has(this.#nextIndex)) {
        const message = this.#held.get(this.#nextIndex);
        this.#held.delete(this.#nextIndex);
        this.#handOut(message);
      }
      if (this.#nextIndex === this.#endIndex) this.#close();
    }

    // The index moves on before the handler runs, so a throwing handler cannot stall
    // the channel.
    #handOut(message) {
      this.#nextIndex += 1;
      try {
        this.#onmessage(message);
      } catch (e) {
        console.error('channel ' + this.id + ': the message handler failed:', e);
      }
    }

    #close() {
      internals.unregisterCallback(this.id);
    }

    toJSON() {
      return '__CHANNEL__:' + this.id;
    }
  }

  // A native object that a command handed to the page by its resource id.
  class Resource {
    #rid;

    constructor(rid) {
      this.#rid = rid;
    }

    get rid() {
      return this.#rid;
    }

    close() {
      return invoke('plugin:resources|close', { rid: this.#rid });
    }
  }

  const shared = {
    invoke: invoke,
    transformCallback: transformCallback,
    Channel: Channel,
    Resource: Resource,
    metadata: internals.metadata,
  };

  // ---- core ----
  const core = {
    invoke: invoke,
    transformCallback: transformCallback,
    Channel: Channel,
    Resource: Resource,
    convertFileSrc: function (path, protocol) {
      return internals.convertFileSrc(path, protocol);
    },
    isAppShell: function () {
      return window.isAppShell === true;
    },
  };
  // Hidden: the current window's label as the script API takes it (mockWindows
  // included), for the module scripts.
  Object.defineProperty(core, 'currentWindowLabel', { value: () => currentLabel() });

  // ---- event ----
  // {kind: "Any"} by default, {kind: "AnyLabel", label} for a label text.
  function eventTarget(target) {
    if (typeof target === 'string') return { kind: 'AnyLabel', label: target };
    if (target && typeof target === 'object') return target;
    return { kind: 'Any' };
  }

  function unlisten(event, eventId) {
    window.__APPSHELL_EVENT_INTERNALS__.unregisterListener(event, eventId);
    return invoke('plugin:event|unlisten', { event: event, eventId: eventId });
  }

  // Resolves with the function that ends the subscription.
  function listen(event, handler, options) {
    const handlerId = transformCallback(handler, false);
    const target = eventTarget(options ? options.target : undefined);
    return invoke('plugin:event|listen', { event: event, target: target, handler: handlerId }).then(
      function (eventId) {
        return function () {
          return unlisten(event, eventId);
        };
      },
      function (reason) {
        internals.unregisterCallback(handlerId);
        throw reason;
      },
    );
  }

  function once(event, handler, options) {
    return listen(
      event,
      function (item) {
        unlisten(event, item.id);
        handler(item);
      },
      options,
    );
  }

  function emit(event, payload) {
    return invoke('plugin:event|emit', { event: event, payload: payload }).then(function () {});
  }

  function emitTo(target, event, payload) {
    return invoke('plugin:event|emit_to', {
      target: eventTarget(target),
      event: event,
      payload: payload,
    }).then(function () {});
  }

  // The names of the shell's own window events.
  const ShellEvent = Object.freeze({
    WINDOW_RESIZED: 'appshell://resize',
    WINDOW_MOVED: 'appshell://move',
    WINDOW_CLOSE_REQUESTED: 'appshell://close-requested',
    WINDOW_DESTROYED: 'appshell://destroyed',
    WINDOW_FOCUS: 'appshell://focus',
    WINDOW_BLUR: 'appshell://blur',
    WINDOW_SCALE_FACTOR_CHANGED: 'appshell://scale-change',
    WINDOW_THEME_CHANGED: 'appshell://theme-changed',
  });

  const event = {
    listen: listen,
    once: once,
    emit: emit,
    emitTo: emitTo,
    ShellEvent: ShellEvent,
  };

  // ---- dpi: sizes and positions in logical or physical pixels ----
  class LogicalSize {
    constructor(width, height) {
      this.type = 'Logical';
      this.width = width;
      this.height = height;
    }
    toPhysical(scaleFactor) {
      return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
    }
    toJSON() {
      return { Logical: { width: this.width, height: this.height } };
    }
  }

  class PhysicalSize {
    constructor(width, height) {
      this.type = 'Physical';
      this.width = width;
      this.height = height;
    }
    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
    }
    toJSON() {
      return { Physical: { width: this.width, height: this.height } };
    }
  }

  class LogicalPosition {
    constructor(x, y) {
      this.type = 'Logical';
      this.x = x;
      this.y = y;
    }
    toPhysical(scaleFactor) {
      return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
    }
    toJSON() {
      return { Logical: { x: this.x, y: this.y } };
    }
  }

  class PhysicalPosition {
    constructor(x, y) {
      this.type = 'Physical';
      this.x = x;
      this.y = y;
    }
    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
    }
    toJSON() {
      return { Physical: { x: this.x, y: this.y } };
    }
  }

  const dpi = { LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition };

  // ---- mocks: stand-ins for the native side, for page code under test ----
  const mocks = {
    // `handler(cmd, args)` answers every call of the script API instead of the shell.
    mockIPC: function (handler) {
      mocked.ipc = handler;
    },
    // The labels the script API takes for the current window and web view.
    mockWindows: function (current) {
      mocked.label = current;
    },
    clearMocks: function () {
      mocked.ipc = null;
      mocked.label = null;
    },
  };

  function currentLabel() {
    return mocked.label !== null ? mocked.label : shared.metadata.currentWindow.label;
  }

  function currentWebviewLabel() {
    return mocked.label !== null ? mocked.label : shared.metadata.currentWebview.label;
  }

  // ---- app ----
  const app = {
    getName: () => invoke('plugin:app|name'),
    getVersion: () => invoke('plugin:app|version'),
    getIdentifier: () => invoke('plugin:app|identifier'),
    getAppShellVersion: () => invoke('plugin:app|appshell_version'),
    getBundleType: () => invoke('plugin:app|bundle_type'),
    supportsMultipleWindows: () => invoke('plugin:app|supports_multiple_windows'),
    show: () => invoke('plugin:app|app_show'),
    hide: () => invoke('plugin:app|app_hide'),
    setTheme: (theme) => invoke('plugin:app|set_app_theme', { theme: theme }),
    defaultWindowIcon: () => invoke('plugin:app|default_window_icon').then((rid) => (rid ? new Image(rid) : null)),
  };

  // ---- image ----
  class Image extends Resource {
    static new(rgba, width, height) {
      return invoke('plugin:image|new', { rgba: Array.from(rgba), width: width, height: height }).then(
        (rid) => new Image(rid),
      );
    }
    static fromBytes(bytes) {
      return invoke('plugin:image|from_bytes', { bytes: Array.from(bytes) }).then((rid) => new Image(rid));
    }
    static fromPath(path) {
      return invoke('plugin:image|from_path', { path: path }).then((rid) => new Image(rid));
    }
    rgba() {
      return invoke('plugin:image|rgba', { rid: this.rid }).then((bytes) => new Uint8Array(bytes));
    }
    size() {
      return invoke('plugin:image|size', { rid: this.rid });
    }
  }

  const image = { Image };

  // ---- menu ----
  // Every item is a native object under a resource id, addressed with its kind. A
  // page item's `action` runs when a person chooses it: the shell sends the item's id
  // as the event "appshell://menu-event" to the web view that made it.
  const menuActions = new Map();
  let menuEvents = null;

  function heedMenuEvents() {
    if (menuEvents === null) {
      menuEvents = listen(
        'appshell://menu-event',
        function (e) {
          const action = menuActions.get(e.payload);
          if (action) action(e.payload);
        },
        { target: { kind: 'AnyLabel', label: currentWebviewLabel() } },
      ).catch(function (reason) {
        menuEvents = null;
        throw reason;
      });
    }
    return menuEvents;
  }

  // An item as the shell answers it, [rid, id, kind]; null stays null.
  function menuItemFrom(answer) {
    if (!answer) return null;
    const [rid, id, kind] = answer;
    const classes = {
      Menu: Menu,
      Submenu: Submenu,
      MenuItem: MenuItem,
      Check: CheckMenuItem,
      Icon: IconMenuItem,
      Predefined: PredefinedMenuItem,
    };
    return new (classes[kind] || MenuItemBase)(rid, id, kind);
  }

  class MenuItemBase extends Resource {
    #id;
    #kind;
    constructor(rid, id, kind) {
      super(rid);
      this.#id = id;
      this.#kind = kind;
    }
    get id() {
      return this.#id;
    }
    get kind() {
      return this.#kind;
    }
    static create(kind, options) {
      const opts = Object.assign({}, options);
      const action = typeof opts.action === 'function' ? opts.action : null;
      delete opts.action;
      if (Array.isArray(opts.items)) opts.items = opts.items.map(itemRef);
      if (opts.icon instanceof Image) opts.icon = opts.icon.rid;
      const heard = action ? heedMenuEvents() : Promise.resolve();
      return heard
        .then(() => invoke('plugin:menu|new', { kind: kind, options: opts }))
        .then(([rid, id]) => {
          if (action) menuActions.set(id, action);
          return new this(rid, id, kind);
        });
    }
    text() {
      return invoke('plugin:menu|text', { rid: this.rid, kind: this.kind });
    }
    setText(text) {
      return invoke('plugin:menu|set_text', { rid: this.rid, kind: this.kind, text: text });
    }
    isEnabled() {
      return invoke('plugin:menu|is_enabled', { rid: this.rid, kind: this.kind });
    }
    setEnabled(enabled) {
      return invoke('plugin:menu|set_enabled', { rid: this.rid, kind: this.kind, enabled: enabled });
    }
  }

  class MenuItem extends MenuItemBase {
    static new(options) {
      return MenuItemBase.create.call(MenuItem, 'MenuItem', options);
    }
    setAccelerator(accelerator) {
      return invoke('plugin:menu|set_accelerator', { rid: this.rid, kind: this.kind, accelerator: accelerator });
    }
  }

  class CheckMenuItem extends MenuItem {
    static new(options) {
      return MenuItemBase.create.call(CheckMenuItem, 'Check', options);
    }
    isChecked() {
      return invoke('plugin:menu|is_checked', { rid: this.rid, kind: this.kind });
    }
    setChecked(checked) {
      return invoke('plugin:menu|set_checked', { rid: this.rid, kind: this.kind, checked: checked });
    }
  }

  class IconMenuItem extends MenuItem {
    static new(options) {
      return MenuItemBase.create.call(IconMenuItem, 'Icon', options);
    }
    setIcon(icon) {
      return invoke('plugin:menu|set_icon', { rid: this.rid, kind: this.kind, icon: icon instanceof Image ? icon.rid : icon });
    }
  }

  class PredefinedMenuItem extends MenuItemBase {
    static new(options) {
      return MenuItemBase.create.call(PredefinedMenuItem, 'Predefined', options);
    }
  }

  function itemRef(item) {
    return [item.rid, item.kind];
  }

  class Submenu extends MenuItemBase {
    static new(options) {
      return MenuItemBase.create.call(Submenu, 'Submenu', options);
    }
    append(items) {
      return invoke('plugin:menu|append', { rid: this.rid, kind: this.kind, items: [].concat(items).map(itemRef) });
    }
    prepend(items) {
      return invoke('plugin:menu|prepend', { rid: this.rid, kind: this.kind, items: [].concat(items).map(itemRef) });
    }
    insert(items, position) {
      return invoke('plugin:menu|insert', {
        rid: this.rid,
        kind: this.kind,
        items: [].concat(items).map(itemRef),
        position: position,
      });
    }
    remove(item) {
      return invoke('plugin:menu|remove', { rid: this.rid, kind: this.kind, item: itemRef(item) });
    }
    removeAt(position) {
      return invoke('plugin:menu|remove_at', { rid: this.rid, kind: this.kind, position: position }).then(
        menuItemFrom,
      );
    }
    items() {
      return invoke('plugin:menu|items', { rid: this.rid, kind: this.kind }).then((all) => all.map(menuItemFrom));
    }
    get(id) {
      return invoke('plugin:menu|get', { rid: this.rid, kind: this.kind, id: id }).then(menuItemFrom);
    }
    popup(at, window) {
      return invoke('plugin:menu|popup', {
        rid: this.rid,
        kind: this.kind,
        window: window ? window.label : null,
        at: at === undefined ? null : at,
      });
    }
    setAsWindowsMenuForNSApp() {
      return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid });
    }
    setAsHelpMenuForNSApp() {
      return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid });
    }
  }

  class Menu extends Submenu {
    static new(options) {
      return MenuItemBase.create.call(Menu, 'Menu', options);
    }
    static default() {
      return invoke('plugin:menu|create_default').then(([rid, id]) => new Menu(rid, id, 'Menu'));
    }
    setAsAppMenu() {
      return invoke('plugin:menu|set_as_app_menu', { rid: this.rid });
    }
    setAsWindowMenu(window) {
      return invoke('plugin:menu|set_as_window_menu', { rid: this.rid, window: window ? window.label : null });
    }
  }

  const menu = { CheckMenuItem, IconMenuItem, Menu, MenuItem, PredefinedMenuItem, Submenu };

  // ---- path ----
  // The base folders that resolve_directory knows, by number.
  const BaseDirectory = Object.freeze({
    Audio: 1,
    Cache: 2,
    Config: 3,
    Data: 4,
    LocalData: 5,
    Document: 6,
    Download: 7,
    Picture: 8,
    Public: 9,
    Video: 10,
    Resource: 11,
    Temp: 12,
    AppConfig: 13,
    AppData: 14,
    AppLocalData: 15,
    AppCache: 16,
    AppLog: 17,
    Desktop: 18,
    Executable: 19,
    Font: 20,
    Home: 21,
    Runtime: 22,
    Template: 23,
  });

  function folder(directory) {
    return () => invoke('plugin:path|resolve_directory', { directory: directory });
  }

  const path = {
    BaseDirectory: BaseDirectory,
    sep: () => internals.plugins.path.sep,
    delimiter: () => internals.plugins.path.delimiter,
    appConfigDir: folder(BaseDirectory.AppConfig),
    appDataDir: folder(BaseDirectory.AppData),
    appLocalDataDir: folder(BaseDirectory.AppLocalData),
    appCacheDir: folder(BaseDirectory.AppCache),
    appLogDir: folder(BaseDirectory.AppLog),
    homeDir: folder(BaseDirectory.Home),
    tempDir: folder(BaseDirectory.Temp),
    resourceDir: folder(BaseDirectory.Resource),
    resolve: (...paths) => invoke('plugin:path|resolve', { paths: paths }),
    normalize: (p) => invoke('plugin:path|normalize', { path: p }),
    join: (...paths) => invoke('plugin:path|join', { paths: paths }),
    dirname: (p) => invoke('plugin:path|dirname', { path: p }),
    extname: (p) => invoke('plugin:path|extname', { path: p }),
    basename: (p, ext) => invoke('plugin:path|basename', { path: p, ext: ext }),
    isAbsolute: (p) => invoke('plugin:path|is_absolute', { path: p }),
  };

  // ---- tray ----
  class TrayIcon extends Resource {
    #id;
    constructor(rid, id) {
      super(rid);
      this.#id = id;
    }
    get id() {
      return this.#id;
    }
    static new(options) {
      const opts = Object.assign({}, options);
      if (opts.menu) opts.menu = [opts.menu.rid, opts.menu.kind];
      if (opts.icon instanceof Image) opts.icon = opts.icon.rid;
      const handler = new Channel(opts.action);
      delete opts.action;
      return invoke('plugin:tray|new', { options: opts, handler: handler }).then(([rid, id]) => new TrayIcon(rid, id));
    }
    static getById(id) {
      return invoke('plugin:tray|get_by_id', { id: id }).then((rid) => (rid ? new TrayIcon(rid, id) : null));
    }
    static removeById(id) {
      return invoke('plugin:tray|remove_by_id', { id: id });
    }
    setIcon(icon) {
      return invoke('plugin:tray|set_icon', { rid: this.rid, icon: icon instanceof Image ? icon.rid : icon });
    }
    setMenu(m) {
      return invoke('plugin:tray|set_menu', { rid: this.rid, menu: m ? [m.rid, m.kind] : null });
    }
    setTooltip(tooltip) {
      return invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip: tooltip });
    }
    setTitle(title) {
      return invoke('plugin:tray|set_title', { rid: this.rid, title: title });
    }
    setVisible(visible) {
      return invoke('plugin:tray|set_visible', { rid: this.rid, visible: visible });
    }
    setTempDirPath(p) {
      return invoke('plugin:tray|set_temp_dir_path', { rid: this.rid, path: p });
    }
    setIconAsTemplate(asTemplate) {
      return invoke('plugin:tray|set_icon_as_template', { rid: this.rid, asTemplate: asTemplate });
    }
    setShowMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft: onLeft });
    }
  }

  const tray = { TrayIcon };

  // ---- window ----
  function windowCall(label, command, args) {
    return invoke('plugin:window|' + command, Object.assign({ label: label }, args));
  }

  class Window {
    constructor(label) {
      this.label = label;
    }
    static getCurrent() {
      return new Window(currentLabel());
    }
    static getAll() {
      return invoke('plugin:window|get_all_windows').then((labels) => labels.map((l) => new Window(l)));
    }
    // Events sent to this window's label (or to every target).
    listen(event, handler) {
      return listen(event, handler, { target: { kind: 'AnyLabel', label: this.label } });
    }
    once(event, handler) {
      return once(event, handler, { target: { kind: 'AnyLabel', label: this.label } });
    }
    scaleFactor() {
      return windowCall(this.label, 'scale_factor');
    }
    innerPosition() {
      return windowCall(this.label, 'inner_position').then((p) => new PhysicalPosition(p.x, p.y));
    }
    outerPosition() {
      return windowCall(this.label, 'outer_position').then((p) => new PhysicalPosition(p.x, p.y));
    }
    innerSize() {
      return windowCall(this.label, 'inner_size').then((s) => new PhysicalSize(s.width, s.height));
    }
    outerSize() {
      return windowCall(this.label, 'outer_size').then((s) => new PhysicalSize(s.width, s.height));
    }
    isFullscreen() {
      return windowCall(this.label, 'is_fullscreen');
    }
    isMinimized() {
      return windowCall(this.label, 'is_minimized');
    }
    isMaximized() {
      return windowCall(this.label, 'is_maximized');
    }
    isFocused() {
      return windowCall(this.label, 'is_focused');
    }
    isDecorated() {
      return windowCall(this.label, 'is_decorated');
    }
    isResizable() {
      return windowCall(this.label, 'is_resizable');
    }
    isVisible() {
      return windowCall(this.label, 'is_visible');
    }
    isEnabled() {
      return windowCall(this.label, 'is_enabled');
    }
    isAlwaysOnTop() {
      return windowCall(this.label, 'is_always_on_top');
    }
    isClosable() {
      return windowCall(this.label, 'is_closable');
    }
    isMaximizable() {
      return windowCall(this.label, 'is_maximizable');
    }
    isMinimizable() {
      return windowCall(this.label, 'is_minimizable');
    }
    activityName() {
      return windowCall(this.label, 'activity_name');
    }
    sceneIdentifier() {
      return windowCall(this.label, 'scene_identifier');
    }
    title() {
      return windowCall(this.label, 'title');
    }
    theme() {
      return windowCall(this.label, 'theme');
    }
    currentMonitor() {
      return windowCall(this.label, 'current_monitor');
    }
    center() {
      return windowCall(this.label, 'center');
    }
    maximize() {
      return windowCall(this.label, 'maximize');
    }
    unmaximize() {
      return windowCall(this.label, 'unmaximize');
    }
    toggleMaximize() {
      return windowCall(this.label, 'toggle_maximize');
    }
    minimize() {
      return windowCall(this.label, 'minimize');
    }
    unminimize() {
      return windowCall(this.label, 'unminimize');
    }
    show() {
      return windowCall(this.label, 'show');
    }
    hide() {
      return windowCall(this.label, 'hide');
    }
    close() {
      return windowCall(this.label, 'close');
    }
    setFocus() {
      return windowCall(this.label, 'set_focus');
    }
    setTitle(title) {
      return windowCall(this.label, 'set_title', { value: title });
    }
    setFullscreen(fullscreen) {
      return windowCall(this.label, 'set_fullscreen', { value: fullscreen });
    }
    setDecorations(decorations) {
      return windowCall(this.label, 'set_decorations', { value: decorations });
    }
    setResizable(resizable) {
      return windowCall(this.label, 'set_resizable', { value: resizable });
    }
    setSize(size) {
      return windowCall(this.label, 'set_size', { value: size });
    }
    setPosition(position) {
      return windowCall(this.label, 'set_position', { value: position });
    }
    startDragging() {
      return windowCall(this.label, 'start_dragging');
    }
  }

  const window_ = {
    Window: Window,
    getCurrentWindow: () => Window.getCurrent(),
    getAllWindows: () => Window.getAll(),
    primaryMonitor: () => invoke('plugin:window|primary_monitor'),
    availableMonitors: () => invoke('plugin:window|available_monitors'),
    // A point in physical pixels, as cursorPosition answers it.
    monitorFromPoint: (x, y) => invoke('plugin:window|monitor_from_point', { x: x, y: y }),
    cursorPosition: () => invoke('plugin:window|cursor_position'),
  };

  // ---- webview ----
  class Webview {
    constructor(label) {
      this.label = label;
    }
    static getCurrent() {
      return new Webview(currentWebviewLabel());
    }
    static getAll() {
      return invoke('plugin:webview|get_all_webviews').then((all) => all.map((w) => new Webview(w.label)));
    }
    position() {
      return invoke('plugin:webview|webview_position', { label: this.label }).then((p) => new PhysicalPosition(p.x, p.y));
    }
    size() {
      return invoke('plugin:webview|webview_size', { label: this.label }).then((s) => new PhysicalSize(s.width, s.height));
    }
    setZoom(level) {
      return invoke('plugin:webview|set_webview_zoom', { label: this.label, value: level });
    }
    show() {
      return invoke('plugin:webview|webview_show', { label: this.label });
    }
    hide() {
      return invoke('plugin:webview|webview_hide', { label: this.label });
    }
    close() {
      return invoke('plugin:webview|webview_close', { label: this.label });
    }
    clearAllBrowsingData() {
      return invoke('plugin:webview|clear_all_browsing_data', { label: this.label });
    }
  }

  const webview = {
    Webview: Webview,
    getCurrentWebview: () => Webview.getCurrent(),
    getAllWebviews: () => Webview.getAll(),
  };

  // ---- webviewWindow: a window and its one web view under one label ----
  class WebviewWindow extends Window {
    static getCurrent() {
      return new WebviewWindow(currentLabel());
    }
    setZoom(level) {
      return invoke('plugin:webview|set_webview_zoom', { label: this.label, value: level });
    }
  }

  const webviewWindow = {
    WebviewWindow: WebviewWindow,
    getCurrentWebviewWindow: () => WebviewWindow.getCurrent(),
  };

  const namespaces = {
    core: core,
    event: event,
    // Namespaces of the built-in modules go here, each built from `shared`.
    app: app,
    dpi: dpi,
    image: image,
    menu: menu,
    mocks: mocks,
    path: path,
    tray: tray,
    webview: webview,
    webviewWindow: webviewWindow,
    window: window_,
  };

  return namespaces;
})();
window.__APPSHELL__ = __APPSHELL_IIFE__;
