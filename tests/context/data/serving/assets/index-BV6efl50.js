const app = document.getElementById("app");
if (app) app.textContent = "Velmoor Varuri — main chunk";
