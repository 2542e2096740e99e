// Appended to a copy of a vornex-view page (the page itself has no script):
// finds cells by screen, row and column and writes, for each, its centre on
// the page and its computed colours into <pre id="probe">.
function cellRange(screen, row, col) {
  const pre = document.querySelectorAll('pre.screen')[screen];
  const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  let r = 0, c = 0;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.data;
    for (let i = 0; i < text.length; ++i) {
      if (text[i] === '\n') { ++r; c = 0; continue; }
      if (r === row && c === col) {
        const range = document.createRange();
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        return range;
      }
      ++c;
    }
  }
  return null;
}
const report = [];
for (const [name, screen, row, col] of CELLS) {
  const range = cellRange(screen, row, col);
  if (!range) { report.push(name + ' missing'); continue; }
  const box = range.getBoundingClientRect();
  const style = getComputedStyle(range.startContainer.parentElement);
  report.push([name, Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2),
               style.color.replace(/ /g, ''), style.backgroundColor.replace(/ /g, ''), style.animationName,
               JSON.stringify(range.toString())].join(' '));
}
const out = document.createElement('pre');
out.id = 'probe';
out.textContent = '\n' + report.join('\n') + '\n';
document.body.appendChild(out);
