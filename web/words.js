// How the page writes what it counts and what a node holds: a count with
// its thousands marked ("5,000,000"), a count of things with its noun
// ("1 node", "3 nodes"), and a node's character as C writes one ('A',
// '\0', '\x07').

export const count = (n) => n.toLocaleString("en");

export const some = (n, what) => `${count(n)} ${what}${n === 1 ? "" : "s"}`;

export function characterText(code) {
  if (code === 0) return "'\\0'";
  if (code < 0x20 || code >= 0x7f) return `'\\x${code.toString(16).padStart(2, "0")}'`;
  return `'${String.fromCharCode(code)}'`;
}
