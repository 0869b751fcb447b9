// fixture: pagescripts_dist
// The page's alert, confirm and print go to module commands that the grants refuse:
// nothing is shown, alert leaves an unhandled rejection, confirm and print reject.
const unhandled = [];
window.addEventListener("unhandledrejection", (event) => unhandled.push(String(event.reason)));
const windowsBefore = (await (await fetch("probe://localhost/windows")).json()).length;

function outcome(promise) {
  return promise.then((value) => ({ resolved: value }), (error) => ({ rejected: String(error) }));
}
function thrown(f) {
  try {
    f();
    return "nothing thrown";
  } catch (e) {
    return e.constructor.name;
  }
}

const result = {};
const alerted = alert("Browser not supported");
result.alertReturns = alerted === undefined ? "undefined" : typeof alerted;
result.alertWithoutArgument = thrown(() => alert());
result.alertWithNull = thrown(() => alert(null));
// An object's own toString gives the message text.
alert({ toString: () => "own text" });

const confirmed = confirm("Leave the lobby?");
result.confirmIsTrueInACondition = confirmed ? true : false;
result.confirmIsPromise = confirmed instanceof Promise;
result.confirm = await outcome(confirmed);
result.confirmWithoutArgument = await outcome(confirm()).then((o) => (o.rejected || "").split(":")[0]);

const printed = print();
result.printIsPromise = printed instanceof Promise;
result.print = await outcome(printed);

// The two alerts' refusals arrive as unhandled rejections.
await waitFor(() => unhandled.length >= 2);
result.unhandled = unhandled;
result.sent = (await sentCalls()).map((c) => [c.cmd, c.args]);
result.newWindows = (await (await fetch("probe://localhost/windows")).json()).length - windowsBefore;
return result;
