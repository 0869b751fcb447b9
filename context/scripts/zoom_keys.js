// Page zoom on Command with "-", "=", "+" and "0", and on Control with the wheel.
// The level lives in this document only; it is not read back from the web view.
(function () {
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
    if (!event.metaKey) {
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

  window.addEventListener('mousewheel', (event) => {
    if (!event.ctrlKey) {
      return;
    }
    event.preventDefault();
    setLevel(event.deltaY < 0 ? level + step : level - step);
  }, { passive: false });
})();
