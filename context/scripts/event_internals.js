// The built-in event module's page part: dropping a listener's handler in the page.
// The registry entry stays; the page then tells the shell with "plugin:event|unlisten".
const eventInternals = {};
Object.defineProperty(eventInternals, 'unregisterListener', {
  value: function (event, eventId) {
    const internals = window.__APPSHELL_INTERNALS__;
    if (!internals || !Object.prototype.hasOwnProperty.call(internals, 'listeners')) return;
    const byId = internals.listeners[event];
    const entry = byId ? byId[eventId] : undefined;
    if (entry) internals.unregisterCallback(entry.handlerId);
  },
});
Object.defineProperty(window, '__APPSHELL_EVENT_INTERNALS__', { value: Object.freeze(eventInternals) });
