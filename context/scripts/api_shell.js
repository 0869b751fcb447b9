// Script API of the shell module: open an address with the system's default
// application, and run commands or child processes.
var __APPSHELL_PLUGIN_SHELL__ = (function () {
  'use strict';

  // Through the core's invoke, which page mocks answer, when the core API is there.
  function invoke(command, args) {
    const api = window.__APPSHELL__;
    return api ? api.core.invoke(command, args) : window.__APPSHELL_INTERNALS__.invoke(command, args);
  }

  async function open(path, openWith) {
    return invoke('plugin:shell|open', { path, with: openWith });
  }

  class Child {
    constructor(pid) {
      this.pid = pid;
    }

    async write(data) {
      const buffer = typeof data === 'string' ? data : Array.from(data);
      return invoke('plugin:shell|stdin_write', { pid: this.pid, buffer });
    }

    async kill() {
      return invoke('plugin:shell|kill', { cmd: 'killChild', pid: this.pid });
    }
  }

  class Command {
    constructor(program, args = [], options = {}) {
      this.program = program;
      this.args = typeof args === 'string' ? [args] : args;
      this.options = options;
    }

    static create(program, args, options) {
      return new Command(program, args, options);
    }

    // Runs to the end; answers { code, signal, stdout, stderr }.
    async execute() {
      return invoke('plugin:shell|execute', { program: this.program, args: this.args, options: this.options });
    }

    // Starts the child; `onEvent` receives its output and end events.
    async spawn(onEvent) {
      const channel = new window.__APPSHELL__.core.Channel(onEvent);
      const pid = await invoke('plugin:shell|spawn', {
        program: this.program,
        args: this.args,
        options: this.options,
        onEvent: channel,
      });
      return new Child(pid);
    }
  }

  return { Child, Command, open };
})();

if (window.__APPSHELL__) {
  Object.defineProperty(window.__APPSHELL__, 'shell', { value: __APPSHELL_PLUGIN_SHELL__ });
}
