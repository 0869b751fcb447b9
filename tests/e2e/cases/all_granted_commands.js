// probe args: from peer
// session bus: own
// Every command key that the permission table grants, called from the main window with
// valid arguments, one row each (some keys more than once): none may answer a
// "not found" text, and each must answer its result form. The keys come from the
// run's own table, so a granted key without a row fails the case. Each row's outcome
// goes to stdout as it comes ("all-granted-row ..."); the check script decides.
// The run ends with "plugin:process|restart"; the run it starts calls
// "plugin:process|exit".
const bridge = window.__APPSHELL_INTERNALS__;
const invoke = bridge.invoke;
const Channel = window.__APPSHELL__.core.Channel;
async function probe(path, init) {
  return (await fetch("probe://localhost/" + path, init)).json();
}
async function print(tag, value) {
  await fetch("probe://localhost/print", { method: "POST", body: tag + " " + JSON.stringify(value) });
}
// Settles within `ms` at most: a command that never answers is a row's failure, not a
// case that stops.
function outcome(promise, ms = 8000) {
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(() => resolve({ noAnswerWithin: ms }), ms); });
  return Promise.race([
    promise.then((value) => ({ resolved: value === undefined ? null : value }), (error) => ({ rejected: String(error) })),
    late,
  ]).finally(() => clearTimeout(timer));
}

// The run that the restart row started: end it with exit. Its answer comes before the
// process ends; a run still there after that has not ended.
if (await probe("restarted")) {
  await print("all-granted-restarted", { key: "plugin:process|exit" });
  const got = await outcome(invoke("plugin:process|exit", { code: 0 }));
  await sleep(got.rejected ? 0 : 20000);
  throw new Error("plugin:process|exit did not end the restarted run: " + JSON.stringify(got));
}

// ---- result forms ----
// Each answers "" when the value has the form, else what is wrong.
const isNumber = (v) => typeof v === "number" && Number.isFinite(v);
const form = {
  null: (v) => (v === null ? "" : "expected null"),
  string: (v) => (typeof v === "string" ? "" : "expected a text"),
  nonEmptyString: (v) => (typeof v === "string" && v.length > 0 ? "" : "expected a non-empty text"),
  absolutePath: (v) => (typeof v === "string" && v.startsWith("/") ? "" : "expected an absolute path"),
  boolean: (v) => (typeof v === "boolean" ? "" : "expected a boolean"),
  true: (v) => (v === true ? "" : "expected true"),
  number: (v) => (isNumber(v) ? "" : "expected a number"),
  rid: (v) => (Number.isInteger(v) && v >= 0 && v <= 0xffffffff ? "" : "expected a resource id"),
  // [rid, id] of a made menu, item or tray icon
  ridAndId: (v) => (Array.isArray(v) && v.length === 2 && form.rid(v[0]) === "" && typeof v[1] === "string"
                      ? "" : "expected [rid, id]"),
  position: (v) => (v && isNumber(v.x) && isNumber(v.y) && Object.keys(v).length === 2 ? "" : "expected {x, y}"),
  size: (v) => (v && isNumber(v.width) && isNumber(v.height) && v.width >= 0 && v.height >= 0 &&
                Object.keys(v).length === 2 ? "" : "expected {width, height}"),
  monitor: (v) => (v && typeof v.name === "string" && form.position(v.position) === "" &&
                   form.size(v.size) === "" && isNumber(v.scaleFactor) && v.scaleFactor > 0
                     ? "" : "expected {name, position, size, scaleFactor}"),
  monitors: (v) => (Array.isArray(v) && v.length >= 1 && v.every((m) => form.monitor(m) === "")
                      ? "" : "expected a non-empty list of monitors"),
  labels: (v) => (Array.isArray(v) && v.every((l) => typeof l === "string") && v.includes("main")
                    ? "" : "expected the window labels, \"main\" among them"),
  theme: (v) => (v === "light" || v === "dark" ? "" : "expected \"light\" or \"dark\""),
  listOf: (n) => (v) => (Array.isArray(v) && v.length === n ? "" : "expected a list of " + n),
  // An item of a menu as a command hands it out, or null for none.
  itemOrNull: (v) => (v === null || (Array.isArray(v) && v.length >= 2) || (v && typeof v === "object")
                        ? "" : "expected an item or null"),
  // What a menu's installation answers: nothing, or the menu it replaced.
  menuOrNull: (v) => (v === null || form.ridAndId(v) === "" ? "" : "expected null or [rid, id]"),
  numberOrNull: (v) => (v === null || isNumber(v) ? "" : "expected null or a number"),
};
// The row must be refused, with a text of this form (what this machine cannot do).
const refusedWith = (pattern, why) => ({ refusedWith: pattern, why });

const notFound = [/^Command .* not found$/, /^plugin .* not found$/];

// ---- what the rows share ----
const caseArgs = await probe("case-args");
const made = {};  // resources and ids that earlier rows made
const ridOf = (name) => (made[name] ? made[name][0] : 0xffffffff);  // a rid that names nothing
const keep = (name) => (value) => { made[name] = value; };
const item = (name, kind) => [ridOf(name), kind];
const eventHandler = bridge.transformCallback(() => {});

// A dialog's answer waits for it to show (up to 20 s) and for its folder to load and
// select the file (up to 20 s in the probe).
const dialogWithin = 45000;
// Answers the file dialog titled `title` with `path`, as a user would.
const chooseInDialog = (title, path) => async () => {
  const dialog = await dialogTitled(title);
  if (!dialog) await print("all-granted-no-dialog", { title });
  else await probe("dialog-answer?id=" + dialog.id + "&path=" + encodeURIComponent(path));
};
// A popup menu is closed as a user would, with Escape, whether or not its command
// waits for that.
const closePopup = async () => {
  await sleep(500);
  await probe("xdotool?args=" + encodeURIComponent("key Escape"));
};
const closedRid = () => ridOf("closedMenu");
const resourceInvalid = new RegExp("^The resource id \\d+ is invalid\\.$");
const main = { label: "main" };

// ---- the rows, in the order they run: what a row needs is made by an earlier one ----
// {key, args: () => object, want: form or refusedWith, then: value => ..., during: async () => ...,
//  within: ms (default 8000)}
const rows = [
  // app
  { key: "plugin:app|name", args: () => ({}), want: form.nonEmptyString },
  { key: "plugin:app|version", args: () => ({}), want: form.nonEmptyString },
  { key: "plugin:app|identifier", args: () => ({}), want: form.nonEmptyString },
  { key: "plugin:app|appshell_version", args: () => ({}), want: form.nonEmptyString },
  { key: "plugin:app|bundle_type", args: () => ({}), want: form.nonEmptyString },
  { key: "plugin:app|supports_multiple_windows", args: () => ({}), want: form.true },
  // Linux has no application events: the listener is kept and never called.
  { key: "plugin:app|register_listener", args: () => ({ event: "all-granted", handler: new Channel() }),
    want: form.number, then: keep("appListener") },
  { key: "plugin:app|remove_listener",
    args: () => ({ event: "all-granted", id: typeof made.appListener === "number" ? made.appListener : 0 }),
    want: form.null },

  // dialog: real choosers, answered through the probe
  { key: "plugin:dialog|open", args: () => ({ options: { title: "All granted: open", defaultPath: "/etc" } }),
    during: chooseInDialog("All granted: open", "/etc/hostname"), within: dialogWithin, want: form.absolutePath },
  { key: "plugin:dialog|save", args: () => ({ options: { title: "All granted: save", defaultPath: "/tmp" } }),
    during: chooseInDialog("All granted: save", "/tmp/all-granted-not-written.txt"), within: dialogWithin,
    want: form.absolutePath },

  // event
  { key: "plugin:event|listen", args: () => ({ event: "all-granted", target: { kind: "Any" }, handler: eventHandler }),
    want: form.number, then: keep("eventId") },
  { key: "plugin:event|emit", args: () => ({ event: "all-granted", payload: { n: 1 } }), want: form.null },
  { key: "plugin:event|emit_to",
    args: () => ({ target: { kind: "AnyLabel", label: "main" }, event: "all-granted", payload: 2 }), want: form.null },
  { key: "plugin:event|unlisten", args: () => ({ event: "all-granted", eventId: made.eventId }), want: form.null },

  // fs, os, shell (the probe's stand-in opener records the address)
  { key: "plugin:fs|write_text_file", args: () => ({ path: "/dev/null", contents: "all granted" }), want: form.null },
  { key: "plugin:os|arch", args: () => ({}), want: form.nonEmptyString },
  { key: "plugin:os|platform", args: () => ({}), want: form.nonEmptyString },
  { key: "plugin:shell|open", args: () => ({ path: "https://example.com/all-granted" }), want: form.null },

  // oauth: the peer's listener takes the stop signal and closes
  { key: "plugin:oauth|cancel", args: () => ({ port: Number(caseArgs.stopPort) }), want: form.null },

  // path: pure operations on POSIX paths, and the folders
  { key: "plugin:path|resolve_directory", args: () => ({ directory: 21 }), want: form.absolutePath },  // Home
  { key: "plugin:path|resolve_directory", args: () => ({ directory: 14 }), want: form.absolutePath },  // AppData
  { key: "plugin:path|resolve_directory", args: () => ({ directory: 2 }), want: form.absolutePath },  // Cache
  { key: "plugin:path|resolve", args: () => ({ paths: ["/a", "b", "../c"] }), want: form.absolutePath },
  { key: "plugin:path|normalize", args: () => ({ path: "/a/./b/../c" }), want: form.string },
  { key: "plugin:path|join", args: () => ({ paths: ["a", "b", "c.txt"] }), want: form.string },
  { key: "plugin:path|dirname", args: () => ({ path: "/a/b.txt" }), want: form.string },
  { key: "plugin:path|extname", args: () => ({ path: "/a/b.txt" }), want: form.string },
  { key: "plugin:path|basename", args: () => ({ path: "/a/b.txt", ext: ".txt" }), want: form.string },
  { key: "plugin:path|is_absolute", args: () => ({ path: "/a" }), want: form.boolean },

  // menu: a menu with a submenu of every item kind, built on resources of this page
  { key: "plugin:menu|create_default", args: () => ({}), want: form.ridAndId, then: keep("closedMenu") },
  { key: "plugin:menu|new", args: () => ({ kind: "Menu", options: { id: "ag-menu" } }),
    want: form.ridAndId, then: keep("menu") },
  { key: "plugin:menu|new", args: () => ({ kind: "Submenu", options: { id: "ag-sub", text: "All granted" } }),
    want: form.ridAndId, then: keep("sub") },
  { key: "plugin:menu|new", args: () => ({ kind: "MenuItem", options: { id: "ag-item", text: "Item" } }),
    want: form.ridAndId, then: keep("item") },
  { key: "plugin:menu|new", args: () => ({ kind: "MenuItem", options: { id: "ag-removed", text: "Removed" } }),
    want: form.ridAndId, then: keep("removed") },
  { key: "plugin:menu|new", args: () => ({ kind: "Check", options: { id: "ag-check", text: "Check", checked: false } }),
    want: form.ridAndId, then: keep("check") },
  { key: "plugin:menu|new", args: () => ({ kind: "Icon", options: { id: "ag-icon", text: "Icon" } }),
    want: form.ridAndId, then: keep("icon") },
  { key: "plugin:menu|append",
    args: () => ({ rid: ridOf("sub"), kind: "Submenu", items: [item("item", "MenuItem"), item("check", "Check")] }),
    want: form.null },
  { key: "plugin:menu|prepend", args: () => ({ rid: ridOf("sub"), kind: "Submenu", items: [item("icon", "Icon")] }),
    want: form.null },
  { key: "plugin:menu|insert",
    args: () => ({ rid: ridOf("sub"), kind: "Submenu", items: [item("removed", "MenuItem")], position: 1 }),
    want: form.null },
  // icon, removed, item, check
  { key: "plugin:menu|items", args: () => ({ rid: ridOf("sub"), kind: "Submenu" }), want: form.listOf(4) },
  { key: "plugin:menu|get", args: () => ({ rid: ridOf("sub"), kind: "Submenu", id: "ag-check" }),
    want: (v) => (v === null ? "expected the item" : form.itemOrNull(v)) },
  { key: "plugin:menu|remove", args: () => ({ rid: ridOf("sub"), kind: "Submenu", item: item("removed", "MenuItem") }),
    want: form.null },
  { key: "plugin:menu|remove_at", args: () => ({ rid: ridOf("sub"), kind: "Submenu", position: 0 }),
    want: form.itemOrNull },
  { key: "plugin:menu|items", args: () => ({ rid: ridOf("sub"), kind: "Submenu" }), want: form.listOf(2) },
  { key: "plugin:menu|append", args: () => ({ rid: ridOf("menu"), kind: "Menu", items: [item("sub", "Submenu")] }),
    want: form.null },
  { key: "plugin:menu|text", args: () => ({ rid: ridOf("item"), kind: "MenuItem" }), want: form.string },
  { key: "plugin:menu|set_text", args: () => ({ rid: ridOf("item"), kind: "MenuItem", text: "Renamed" }),
    want: form.null },
  { key: "plugin:menu|is_enabled", args: () => ({ rid: ridOf("item"), kind: "MenuItem" }), want: form.boolean },
  { key: "plugin:menu|set_enabled", args: () => ({ rid: ridOf("item"), kind: "MenuItem", enabled: true }),
    want: form.null },
  { key: "plugin:menu|set_accelerator",
    args: () => ({ rid: ridOf("item"), kind: "MenuItem", accelerator: "CmdOrCtrl+Shift+F9" }), want: form.null },
  { key: "plugin:menu|is_checked", args: () => ({ rid: ridOf("check"), kind: "Check" }), want: form.boolean },
  { key: "plugin:menu|set_checked", args: () => ({ rid: ridOf("check"), kind: "Check", checked: true }),
    want: form.null },
  // No image can be made under these grants ("plugin:image|new" is not granted): the
  // icon is taken away.
  { key: "plugin:menu|set_icon", args: () => ({ rid: ridOf("icon"), kind: "Icon", icon: null }), want: form.null },
  { key: "plugin:menu|set_as_app_menu", args: () => ({ rid: ridOf("menu") }), want: form.menuOrNull },
  { key: "plugin:menu|set_as_window_menu", args: () => ({ rid: ridOf("menu"), window: "main" }),
    want: form.menuOrNull },
  { key: "plugin:menu|popup",
    args: () => ({ rid: ridOf("sub"), kind: "Submenu", window: "main", at: { Logical: { x: 40, y: 40 } } }),
    during: closePopup, want: form.null },
  { key: "plugin:menu|set_as_windows_menu_for_nsapp", args: () => ({ rid: ridOf("sub") }),
    want: refusedWith(/macOS/, "a macOS menu role") },
  { key: "plugin:menu|set_as_help_menu_for_nsapp", args: () => ({ rid: ridOf("sub") }),
    want: refusedWith(/macOS/, "a macOS menu role") },

  // resources: the default-shaped menu made above goes
  { key: "plugin:resources|close", args: () => ({ rid: closedRid() }), want: form.null },

  // tray
  { key: "plugin:tray|new",
    args: () => ({ options: { id: "ag-tray", tooltip: "All granted", menu: item("menu", "Menu") }, handler: new Channel() }),
    want: form.ridAndId, then: keep("tray") },
  { key: "plugin:tray|get_by_id", args: () => ({ id: "ag-tray" }), want: form.rid },
  { key: "plugin:tray|set_icon", args: () => ({ rid: ridOf("tray"), icon: null }), want: form.null },
  { key: "plugin:tray|set_icon_as_template", args: () => ({ rid: ridOf("tray"), asTemplate: true }), want: form.null },
  { key: "plugin:tray|set_icon_with_as_template", args: () => ({ rid: ridOf("tray"), icon: null, asTemplate: true }),
    want: form.null },
  { key: "plugin:tray|set_menu", args: () => ({ rid: ridOf("tray"), menu: item("menu", "Menu") }), want: form.null },
  { key: "plugin:tray|set_show_menu_on_left_click", args: () => ({ rid: ridOf("tray"), onLeft: false }),
    want: form.null },
  { key: "plugin:tray|set_temp_dir_path", args: () => ({ rid: ridOf("tray"), path: "/tmp" }), want: form.null },
  { key: "plugin:tray|set_title", args: () => ({ rid: ridOf("tray"), title: "All granted" }), want: form.null },
  { key: "plugin:tray|set_tooltip", args: () => ({ rid: ridOf("tray"), tooltip: "All granted" }), want: form.null },
  { key: "plugin:tray|set_visible", args: () => ({ rid: ridOf("tray"), visible: true }), want: form.null },
  { key: "plugin:tray|remove_by_id", args: () => ({ id: "ag-tray" }), want: form.null },

  // updater: the endpoint is a loopback port that refuses, so no check succeeds and no
  // update resource exists; the download and install rows name the closed menu's rid.
  { key: "plugin:updater|check", args: () => ({ timeout: 3000 }),
    want: refusedWith(/connect/i, "nothing listens at the endpoint") },
  { key: "plugin:updater|download", args: () => ({ rid: closedRid(), onEvent: new Channel(), timeout: 3000 }),
    want: refusedWith(resourceInvalid, "no update can be had here") },
  { key: "plugin:updater|download_and_install",
    args: () => ({ rid: closedRid(), onEvent: new Channel(), timeout: 3000 }),
    want: refusedWith(resourceInvalid, "no update can be had here") },
  { key: "plugin:updater|install", args: () => ({ updateRid: closedRid(), bytesRid: closedRid() }),
    want: refusedWith(resourceInvalid, "no update can be had here") },

  // webview: the inspector is opened and closed again
  { key: "plugin:webview|set_webview_zoom", args: () => ({ label: "main", value: 1 }), want: form.null },
  { key: "plugin:webview|internal_toggle_devtools", args: () => ({}), want: form.null },
  { key: "plugin:webview|internal_toggle_devtools", args: () => ({}), want: form.null },

  // window, the main one
  { key: "plugin:window|get_all_windows", args: () => ({}), want: form.labels },
  { key: "plugin:window|scale_factor", args: () => main, want: (v) => (isNumber(v) && v > 0 ? "" : "expected a scale") },
  { key: "plugin:window|inner_position", args: () => main, want: form.position },
  { key: "plugin:window|outer_position", args: () => main, want: form.position },
  { key: "plugin:window|inner_size", args: () => main, want: form.size },
  { key: "plugin:window|outer_size", args: () => main, want: form.size },
  { key: "plugin:window|is_fullscreen", args: () => main, want: form.boolean },
  { key: "plugin:window|is_minimized", args: () => main, want: form.boolean },
  { key: "plugin:window|is_maximized", args: () => main, want: form.boolean },
  { key: "plugin:window|is_focused", args: () => main, want: form.boolean },
  { key: "plugin:window|is_decorated", args: () => main, want: form.boolean },
  { key: "plugin:window|is_resizable", args: () => main, want: form.boolean },
  { key: "plugin:window|is_maximizable", args: () => main, want: form.boolean },
  { key: "plugin:window|is_minimizable", args: () => main, want: form.boolean },
  { key: "plugin:window|is_closable", args: () => main, want: form.boolean },
  { key: "plugin:window|is_visible", args: () => main, want: form.boolean },
  { key: "plugin:window|is_enabled", args: () => main, want: form.boolean },
  { key: "plugin:window|is_always_on_top", args: () => main, want: form.boolean },
  { key: "plugin:window|title", args: () => main, want: form.string },
  { key: "plugin:window|theme", args: () => main, want: form.theme },
  // The case's X server has one screen, so there is always a monitor.
  { key: "plugin:window|current_monitor", args: () => main, want: form.monitor },
  { key: "plugin:window|primary_monitor", args: () => main, want: form.monitor },
  { key: "plugin:window|monitor_from_point", args: () => ({ label: "main", x: 10, y: 10 }), want: form.monitor },
  { key: "plugin:window|available_monitors", args: () => main, want: form.monitors },
  { key: "plugin:window|cursor_position", args: () => main, want: form.position },
  { key: "plugin:window|activity_name", args: () => main, want: refusedWith(/Android/, "an Android notion") },
  { key: "plugin:window|scene_identifier", args: () => main, want: refusedWith(/iOS/, "an iOS notion") },
  { key: "plugin:window|set_fullscreen", args: () => ({ label: "main", value: false }), want: form.null },
  // Zoomed and back.
  { key: "plugin:window|internal_toggle_maximize", args: () => main, want: form.null },
  { key: "plugin:window|internal_toggle_maximize", args: () => main, want: form.null },

  // process: exit in the run that restart starts; restart last of all
  { key: "plugin:process|exit", inRestartedRun: true },
  { key: "plugin:process|restart", args: () => ({}), want: form.null, last: true },
];

// ---- the table against the grants ----
const granted = await probe("granted");
const rowKeys = new Set(rows.map((r) => r.key));
const coverage = {
  keys: granted,
  withoutRow: granted.filter((k) => !rowKeys.has(k)),
  notGranted: [...rowKeys].filter((k) => !granted.includes(k)),
};
await print("all-granted-table", coverage);

function judge(row, got) {
  const text = got.rejected;
  if (text !== undefined && notFound.some((p) => p.test(text))) return "answered a not-found text";
  if (got.noAnswerWithin) return "no answer within " + got.noAnswerWithin + " ms";
  if (row.want.refusedWith) {
    if (text === undefined) return "expected a refusal (" + row.want.why + ")";
    return row.want.refusedWith.test(text) ? "" : "expected a refusal matching " + row.want.refusedWith;
  }
  if (text !== undefined) return "refused";
  return row.want(got.resolved);
}

async function run(row) {
  const args = row.args();
  // A restart may end the run before its answer is printed: the run it starts reports.
  if (row.last) await print("all-granted-calling", { key: row.key, args });
  const start = Date.now();
  const pending = outcome(invoke(row.key, args), row.within);
  if (row.during) await row.during();
  const got = await pending;
  if (row.then && "resolved" in got) row.then(got.resolved);
  const wrong = judge(row, got);
  await print("all-granted-row", { key: row.key, args, got, ok: wrong === "", wrong, ms: Date.now() - start });
  return got;
}

for (const row of rows) {
  if (row.inRestartedRun || row.last) continue;
  await run(row);
}
const restarted = await run(rows.find((r) => r.last));
// A restart that answered ends this run right after; one still here did not restart.
if (!restarted.rejected) await sleep(20000);
throw new Error("plugin:process|restart did not end the run: " + JSON.stringify(restarted));
