// fixture: pagescripts_dist
// Drag regions: which elements a primary single click starts dragging from (the
// command is refused), and the double click that zooms the window.
const names = async () => (await sentCalls()).map((c) => c.cmd);
const unhandled = [];
window.addEventListener("unhandledrejection", (event) => unhandled.push(String(event.reason)));

const stage = document.getElementById("stage");
function mouse(type, target, init) {
  const event = new MouseEvent(type, Object.assign({ bubbles: true, cancelable: true, composed: true,
                                                      clientX: 5, clientY: 5, button: 0, detail: 1 }, init));
  target.dispatchEvent(event);
  return event;
}
// Whether a single primary click on the element marked data-target starts dragging.
async function drags(html) {
  stage.innerHTML = html;
  await sentCalls();
  const event = mouse("mousedown", stage.querySelector("[data-target]"));
  const dragging = (await names()).includes("plugin:window|start_dragging");
  if (dragging !== event.defaultPrevented) throw new Error("sent and cancelled disagree for " + html);
  return dragging;
}

const R = "data-appshell-drag-region";
const cases = {
  markedTarget: `<div ${R} data-target>t</div>`,
  markedTrue: `<div ${R}="true" data-target>t</div>`,
  childOfMarked: `<div ${R}><span data-target>t</span></div>`,
  childOfDeep: `<div ${R}="deep"><p><span data-target>t</span></p></div>`,
  deepTarget: `<div ${R}="deep" data-target>t</div>`,
  markedButton: `<button ${R} data-target>t</button>`,
  buttonInDeep: `<div ${R}="deep"><button data-target>t</button></div>`,
  spanInButtonInDeep: `<div ${R}="deep"><button><span data-target>t</span></button></div>`,
  falseInDeep: `<div ${R}="deep"><div ${R}="false"><span data-target>t</span></div></div>`,
  otherValuePassedOver: `<div ${R}="deep"><div ${R}="maybe"><span data-target>t</span></div></div>`,
  plainMarkEndsTheWalk: `<div ${R}="deep"><div ${R}><span data-target>t</span></div></div>`,
  tabindexInDeep: `<div ${R}="deep"><div tabindex="0" data-target>t</div></div>`,
  tabindexMinusOneInDeep: `<div ${R}="deep"><div tabindex="-1" data-target>t</div></div>`,
  editableInDeep: `<div ${R}="deep"><div contenteditable data-target>t</div></div>`,
  notEditableInDeep: `<div ${R}="deep"><div contenteditable="false" data-target>t</div></div>`,
  roleButtonInDeep: `<div ${R}="deep"><div role="button" data-target>t</div></div>`,
  roleSwitchInDeep: `<div ${R}="deep"><div role="switch" data-target>t</div></div>`,
  roleNoteInDeep: `<div ${R}="deep"><div role="note" data-target>t</div></div>`,
  labelInDeep: `<div ${R}="deep"><label data-target>t</label></div>`,
  inputInDeep: `<div ${R}="deep"><input data-target></div>`,
  summaryInDeep: `<div ${R}="deep"><details><summary data-target>t</summary></details></div>`,
  unmarked: `<div><span data-target>t</span></div>`,
};
const result = { drags: {} };
for (const [name, html] of Object.entries(cases)) result.drags[name] = await drags(html);

// Inside a shadow root the walk follows the composed path out to the host.
stage.innerHTML = `<div ${R}="deep" id="host"></div>`;
const inner = document.createElement("span");
stage.querySelector("#host").attachShadow({ mode: "open" }).appendChild(inner);
await sentCalls();
mouse("mousedown", inner);
result.drags.shadowChildOfDeepHost = (await names()).includes("plugin:window|start_dragging");

// Other buttons and click counts start nothing.
stage.innerHTML = `<div ${R} data-target>t</div>`;
const region = stage.querySelector("[data-target]");
await sentCalls();
mouse("mousedown", region, { button: 2 });
mouse("mousedown", region, { detail: 3 });
result.otherMouseDowns = await names();

// A double click: the second mouse-down only notes the place; a mouse-up with click
// count 2 at that place zooms the window, elsewhere it does not.
await sentCalls();
const second = mouse("mousedown", region, { detail: 2 });
result.secondDownCancelled = second.defaultPrevented;
mouse("mouseup", region, { detail: 2, clientX: 6 });
result.upElsewhere = await names();
mouse("mousedown", region, { detail: 2 });
mouse("mouseup", region, { detail: 2 });
result.doubleClick = await names();

await waitFor(() => unhandled.length > 0);
await sleep(100);
result.refusals = [...new Set(unhandled)];
return result;
