// fixture: pagescripts_dist
// The link takeover: clicks on an anchor with target "_blank" and an http, https,
// mailto or tel address are cancelled and sent to "plugin:shell|open"; the module
// opens only addresses that pass its rule.
const ruleText = "invalid value at position 0: the address must match ^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+";
const unhandled = [];
window.addEventListener("unhandledrejection", (event) => unhandled.push(String(event.reason)));
async function probe(path) {
  return (await fetch("probe://localhost/" + path)).json();
}

// Runs after the takeover (which listens on the body): notes whether the click was
// cancelled, then keeps the page where it is.
let cancelled = null;
window.addEventListener("click", (event) => {
  cancelled = event.defaultPrevented;
  event.preventDefault();
});

const stage = document.getElementById("stage");
function click(html) {
  stage.innerHTML = html;
  cancelled = null;
  const target = stage.querySelector("[data-click]") || stage.querySelector("img") || stage.firstElementChild;
  target.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 }));
  return cancelled;
}

const cases = {
  imageInBlankHttps: '<a href="https://example.com/a" target="_blank"><img alt="a"></a>',
  blankHttp: '<a href="http://example.com/b" target="_blank">b</a>',
  self: '<a href="https://example.com/c" target="_self"><img alt="c"></a>',
  noTarget: '<a href="https://example.com/d"><img alt="d"></a>',
  blankOtherScheme: '<a href="ftp://example.com/e" target="_blank">e</a>',
  blankOwnOrigin: '<a href="/lobby" target="_blank">f</a>',
  telWithPlus: '<a href="tel:+4915112345678" target="_blank">g</a>',
  mailtoOneCharacter: '<a href="mailto:a" target="_blank">h</a>',
  mailto: '<a href="mailto:someone@example.com" target="_blank">i</a>',
  // Only the first anchor on the way up counts.
  innerAnchorWins: '<a href="https://example.com/outer" target="_blank"><svg><a data-click href="#x"><text>j</text></a></svg></a>',
};
const result = { cancelled: {} };
for (const [name, html] of Object.entries(cases)) result.cancelled[name] = click(html);

// The page's own handler cancels the click first: the takeover still sends it.
stage.innerHTML = '<a href="https://example.com/k" target="_blank">k</a>';
stage.firstElementChild.addEventListener("click", (event) => event.preventDefault());
cancelled = null;
stage.firstElementChild.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
result.cancelled.alreadyCancelledByPage = cancelled;

await waitFor(async () => (await probe("opened")).length >= 4 && unhandled.length >= 2);
// Each hand-over runs by itself, so they may finish in any order.
result.opened = (await probe("opened")).map((args) => JSON.stringify(args)).sort().map((text) => JSON.parse(text));
result.refusals = unhandled;

// The target written in capitals is not taken either (the new-window policy that it
// reaches is shown by pagescripts_blank_capitals_port8042).
result.cancelled.blankInCapitals = click('<a href="https://example.com/l" target="_BLANK">l</a>');
await sleep(300);
result.openedAfterCapitals = (await probe("opened")).length;
return result;
