// The picture saved as a file: as SVG, its own text, or as PNG at twice
// its size, drawn from that text. The SVG carries its style, so both look
// as the page showed it.

// Saves svg (an SVG element on the page) as name.svg or name.png, through
// download(blob, name, text), which saves a file (and may offer the text
// instead where it cannot).
export function save(svg, format, name, download) {
  const text = new XMLSerializer().serializeToString(svg);
  const blob = new Blob([text], { type: "image/svg+xml" });
  if (format === "svg") {
    download(blob, `${name}.svg`, text);
    return;
  }
  const image = new Image();
  const url = URL.createObjectURL(blob);
  image.addEventListener("load", () => {
    const { width, height } = { width: svg.width.baseVal.value, height: svg.height.baseVal.value };
    const canvas = Object.assign(document.createElement("canvas"), { width: 2 * width, height: 2 * height });
    const context = /** @type {CanvasRenderingContext2D} */ (canvas.getContext("2d"));
    context.scale(2, 2);
    context.drawImage(image, 0, 0, width, height);
    URL.revokeObjectURL(url);
    canvas.toBlob((png) => download(png, `${name}.png`), "image/png");
  });
  image.src = url;
}
