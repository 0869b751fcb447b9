// The page's alert and confirm go to the dialog module. Both convert their
// argument with its own toString, so a missing or null argument is a type error
// before anything is sent.
window.alert = function (message) {
  const text = message.toString();
  // Fire and forget: alert returns at once and the answer is not awaited.
  window.__APPSHELL_INTERNALS__.invoke('plugin:dialog|message', { message: text });
};

// confirm answers a promise of the module's answer instead of a boolean; an
// async function turns the type error of a bad argument into a rejection.
window.confirm = async function (message) {
  const text = message.toString();
  return window.__APPSHELL_INTERNALS__.invoke('plugin:dialog|confirm', { message: text });
};
