// The app and path namespaces answer from the real shell, with the forms the page
// namespaces use; folders are the machine's, so their shapes are checked.
const api = window.__APPSHELL__;
const invoke = window.__APPSHELL_INTERNALS__.invoke;
const D = api.path.BaseDirectory;
async function rejection(promise) {
  try {
    await promise;
  } catch (e) {
    return e;
  }
  throw new Error("expected a rejection");
}
function check(condition, what) {
  if (!condition) throw new Error(what);
}
const folder = (n) => invoke("plugin:path|resolve_directory", { directory: n });

const name = await api.app.getName();
const version = await api.app.getVersion();
const identifier = await api.app.getIdentifier();
check(typeof name === "string" && name.length > 0, "name: " + name);
check(/^\d+\.\d+\.\d+/.test(version), "version: " + version);
check(/^[A-Za-z0-9.-]+$/.test(identifier), "identifier: " + identifier);
check(/^\d+\.\d+\.\d+$/.test(await api.app.getAppShellVersion()), "appshell_version");
check((await api.app.getBundleType()) === "app", "bundle_type");
check((await api.app.supportsMultipleWindows()) === true, "supports_multiple_windows");

const channel = new api.core.Channel(() => {});
const id = await invoke("plugin:app|register_listener", { event: "back-button", handler: channel });
check(Number.isInteger(id), "listener id: " + id);
check((await invoke("plugin:app|remove_listener", { event: "back-button", id: id })) === null, "remove_listener");
const removedTwice = await rejection(invoke("plugin:app|remove_listener", { event: "back-button", id: id }));

const home = await api.path.homeDir();
check(home.startsWith("/"), "home: " + home);
const data = await folder(D.Data);
const localData = await folder(D.LocalData);
check((await api.path.appDataDir()) === data + "/" + identifier, "appData");
check((await api.path.appLocalDataDir()) === localData + "/" + identifier, "appLocalData");
check((await api.path.appConfigDir()) === (await folder(D.Config)) + "/" + identifier, "appConfig");
check((await api.path.appCacheDir()) === (await folder(D.Cache)) + "/" + identifier, "appCache");
check((await api.path.appLogDir()) === localData + "/" + identifier + "/logs", "appLog");
check((await folder(D.Desktop)) === home + "/Desktop", "desktop");
check((await api.path.tempDir()).startsWith("/"), "temp");
check((await api.path.resourceDir()).startsWith("/"), "resource");
check((await folder(D.Runtime)).startsWith("/"), "runtime");
const audio = await rejection(folder(D.Audio));
check(/^no Audio folder: XDG_MUSIC_DIR is not set in \/.*\/user-dirs\.dirs$/.test(audio), "audio: " + audio);

return {
  removedTwice,
  badNumber: await rejection(folder(24)),
  resolveAbsolute: await api.path.resolve("/a/b", "../c"),
  resolveRelativeIsAbsolute: (await api.path.resolve("x")).startsWith("/"),
  normalize: await api.path.normalize("/a//b/./c/.."),
  join: await api.path.join("a", "b/", "../c"),
  dirname: await api.path.dirname("/a/b/c.txt"),
  extname: await api.path.extname("/a/b/c.tar.gz"),
  basename: await api.path.basename("/a/b/c.txt"),
  basenameExt: await api.path.basename("/a/b/c.txt", ".txt"),
  isAbsolute: [await api.path.isAbsolute("/a"), await api.path.isAbsolute("a")],
  missingPath: await rejection(invoke("plugin:path|normalize", {})),
  notAList: await rejection(invoke("plugin:path|join", { paths: "a" })),
};
