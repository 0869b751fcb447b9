// Links that would open a new browsing context go to the system's default
// application through the shell module, which checks the address itself.
const schemes = ['http://', 'https://', 'mailto:', 'tel:'];

function takeLinkClicks(event) {
  const start = event.target;
  if (!(start instanceof Element)) {
    return;
  }
  const anchor = start.closest('a');
  if (anchor === null) {
    return;
  }
  // Only the first anchor on the way up counts, whatever it holds.
  const address = anchor.href;
  if (typeof address !== 'string' || address === '' || anchor.target !== '_blank') {
    return;
  }
  if (!schemes.some((scheme) => address.startsWith(scheme))) {
    return;
  }
  // Deliberately not checking defaultPrevented and not awaiting the answer: the
  // click is cancelled even when the module then refuses the address.
  window.__APPSHELL_INTERNALS__.invoke('plugin:shell|open', { path: address });
  event.preventDefault();
}

function install() {
  const body = document.querySelector('body');
  if (body !== null) {
    body.addEventListener('click', takeLinkClicks);
  }
}

if (document.readyState === 'interactive' || document.readyState === 'complete') {
  install();
} else {
  document.addEventListener('DOMContentLoaded', install, true);
}
