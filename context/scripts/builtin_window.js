// Drag regions: an element marked with data-appshell-drag-region moves the
// window on a single primary click and zooms it on a double click.
const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
const clickableRoles = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']);

function isClickable(element) {
  if (clickableTags.has(element.tagName)) {
    return true;
  }
  const editable = element.getAttribute('contenteditable');
  if (editable !== null && editable !== 'false') {
    return true;
  }
  const tabindex = element.getAttribute('tabindex');
  if (tabindex !== null && tabindex !== '-1') {
    return true;
  }
  return clickableRoles.has(element.getAttribute('role'));
}

// Walks the composed path from the target outwards over HTML elements.
function isDragRegion(event) {
  const path = event.composedPath();
  const target = path[0];
  for (const node of path) {
    if (!(node instanceof HTMLElement)) {
      continue;
    }
    const mark = node.getAttribute('data-appshell-drag-region');
    if (mark === null) {
      if (isClickable(node)) {
        return false;
      }
      continue;
    }
    if (mark === 'false') {
      return false;
    }
    if (mark === 'deep') {
      return true;
    }
    if (mark === '' || mark === 'true') {
      // A plain mark covers the marked element only, not its children.
      return node === target;
    }
  }
  return false;
}

let doubleClickAt = null;

document.addEventListener('mousedown', (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !isDragRegion(event)) {
    return;
  }
  if (event.detail === 2) {
    doubleClickAt = { x: event.clientX, y: event.clientY };
    return;
  }
  event.preventDefault();
  event.stopImmediatePropagation();
  window.__APPSHELL_INTERNALS__.invoke('plugin:window|start_dragging');
});

document.addEventListener('mouseup', (event) => {
  if (event.button !== 0 || event.detail !== 2 || doubleClickAt === null) {
    return;
  }
  const samePlace = doubleClickAt.x === event.clientX && doubleClickAt.y === event.clientY;
  doubleClickAt = null;
  if (samePlace && isDragRegion(event)) {
    window.__APPSHELL_INTERNALS__.invoke('plugin:window|internal_toggle_maximize');
  }
});
