// Stand-in for the web client: fills the start page. It reads no global of
// the shell, so it runs the same in the desktop shell and in a browser.
const root = document.getElementById("app");
if (root) {
  const title = document.createElement("h1");
  title.textContent = "Velmoor Varuri";
  const line = document.createElement("p");
  line.className = "tagline";
  line.textContent = "The Tomeboard awaits. The web client is not bundled in this build.";
  root.replaceChildren(title, line);
  document.documentElement.dataset.ready = "true";
}
