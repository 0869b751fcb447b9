// Page zoom on the platform's shortcut modifier with "-", "=", "+" and "0", and
// on Control with the wheel. The level lives in this document only; the shell
// sets the web view back to 1 whenever a new document commits, so both start at 1.
(function () {
  const modifier = __APPSHELL_SHORTCUT_MODIFIER__;
  const step = 0.2;
  const lowest = 0.2;
  const highest = 10;
  let level = 1;

  function setLevel(next) {
    level = Math.min(highest, Math.max(lowest, next));
    // A press at a bound still sends the clamped level.
    window.__APPSHELL_INTERNALS__.invoke('plugin:webview|set_webview_zoom', { value: level });
  }

  window.addEventListener('keydown', (event) => {
    if (!event[modifier]) {
      return;
    }
    if (event.key === '-') {
      setLevel(level - step);
    } else if (event.key === '=' || event.key === '+') {
      setLevel(level + step);
    } else if (event.key === '0') {
      setLevel(1);
    }
  });

  // "wheel", not the legacy "mousewheel": WebKit fires that only while no "wheel"
  // listener exists, so any page listener would switch the zoom off.
  window.addEventListener('wheel', (event) => {
    if (!event.ctrlKey) {
      return;
    }
    event.preventDefault();
    setLevel(event.deltaY < 0 ? level + step : level - step);
  }, { passive: false });
})();
