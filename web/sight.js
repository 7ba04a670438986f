// What changed, kept in sight: each time the picture is drawn again, its
// holder scrolls (by itself, never the page) to the part of the list that
// the step or the write changed, and the source panel to the line marked;
// again as either changes size or comes back into view.
//
// scrolledTo() is the arithmetic, apart from the page.

/**
 * A box in a scroller's content: its left and top edges, width and height.
 * @typedef {{ left: number, top: number, width: number, height: number }} Box
 * @typedef {{ left: number, top: number, width: number, height: number }} View
 */

// What the picture marks as changed, the most telling first: the node a
// write went to, the link just set, nodes added or changed, nodes
// released, the cursor moved.
export const CHANGED = ["[data-written]", ".link.set", "[data-change]", ".removed", ".cursor.moved"];

// The scroll offsets (left, top) at which a view of the given size, now
// scrolled to view.left and view.top, shows the boxes: all of them where
// they fit together, else the first; moved as little as it takes, with
// margin to spare where there is room. With no box, the view stays.
/**
 * @param {View} view
 * @param {Box[]} boxes
 * @param {number} [margin]
 * @returns {{ left: number, top: number }}
 */
export function scrolledTo(view, boxes, margin = 12) {
  if (boxes.length === 0) return { left: view.left, top: view.top };
  const union = boxes.reduce((all, box) => {
    const left = Math.min(all.left, box.left);
    const top = Math.min(all.top, box.top);
    return {
      left,
      top,
      width: Math.max(all.left + all.width, box.left + box.width) - left,
      height: Math.max(all.top + all.height, box.top + box.height) - top,
    };
  });
  const fits = union.width <= view.width && union.height <= view.height;
  const shown = fits ? union : boxes[0];
  const along = (at, size, start, length) => {
    const room = Math.max(0, Math.min(margin, (size - length) / 2));
    if (length + 2 * room > size) return Math.max(0, start - room); // its start, at least
    if (start - room < at) return Math.max(0, start - room);
    if (start + length + room > at + size) return start + length + room - size;
    return at;
  };
  return {
    left: along(view.left, view.width, shown.left, shown.width),
    top: along(view.top, view.height, shown.top, shown.height),
  };
}

// A box of element within scroller's content.
function boxIn(scroller, element) {
  const outer = scroller.getBoundingClientRect();
  const inner = element.getBoundingClientRect();
  return {
    left: inner.left - outer.left - scroller.clientLeft + scroller.scrollLeft,
    top: inner.top - outer.top - scroller.clientTop + scroller.scrollTop,
    width: inner.width,
    height: inner.height,
  };
}

// Scrolls scroller so that what selectors find inside it is in sight.
function bring(scroller, selectors) {
  if (scroller.clientHeight === 0) return; // not shown now
  const found = selectors.flatMap((selector) => [...scroller.querySelectorAll(selector)]);
  const boxes = [...new Set(found)].map((element) => boxIn(scroller, element));
  const view = {
    left: scroller.scrollLeft,
    top: scroller.scrollTop,
    width: scroller.clientWidth,
    height: scroller.clientHeight,
  };
  const { left, top } = scrolledTo(view, boxes);
  scroller.scrollTo({ left, top });
}

// Keeps the changes of the picture drawn in picture (inside figure, which
// scrolls) in sight of figure, and the marked line of code in sight of
// code (which scrolls); and the stage, which holds both and the step
// buttons, in sight of the panel, which scrolls on below it, whenever
// something on the stage has the focus.
export class Sight {
  #figure;
  #code;

  /**
   * @param {{ panel: HTMLElement, stage: HTMLElement, figure: HTMLElement, picture: HTMLElement,
   *   code: HTMLElement }} parts
   */
  constructor({ panel, stage, figure, picture, code }) {
    this.#figure = figure;
    this.#code = code;
    const changes = () => bring(figure, CHANGED);
    const line = () => bring(code, [".current"]);
    new MutationObserver(changes).observe(picture, { childList: true });
    new MutationObserver(line).observe(code, { childList: true });
    new ResizeObserver(changes).observe(figure);
    new ResizeObserver(line).observe(code);
    stage.addEventListener("focusin", () => requestAnimationFrame(() => panel.scrollTo({ top: 0 })));
  }

  // Both brought into sight again, as where one has just been shown.
  again() {
    bring(this.#figure, CHANGED);
    bring(this.#code, [".current"]);
  }
}
