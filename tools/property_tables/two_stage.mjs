// Helpers shared by the table generators under tools/: the two-stage layout
// of a per-code-point array and the rows of a C++ array initializer.

// Splits `values` (one entry per code point) into blocks of 2^shift entries
// and stores each distinct block once: stage1[c >> shift] is the number of
// the block holding c's entry in stage2.
export function twoStage(values, shift) {
  const blockSize = 1 << shift;
  const blockIndex = new Map();
  const stage1 = [];
  const stage2 = [];
  for (let start = 0; start < values.length; start += blockSize) {
    const block = values.subarray(start, start + blockSize);
    const key = block.join(',');
    let index = blockIndex.get(key);
    if (index === undefined) {
      index = blockIndex.size;
      blockIndex.set(key, index);
      stage2.push(...block);
    }
    stage1.push(index);
  }
  if (blockIndex.size > 256) throw new Error('stage 1 no longer fits in a byte');
  return { blockSize, blocks: blockIndex.size, stage1, stage2 };
}

// `values` as initializer rows of `perRow` entries, indented by four blanks.
export function rows(values, perRow) {
  const out = [];
  for (let i = 0; i < values.length; i += perRow) {
    out.push('    ' + values.slice(i, i + perRow).join(',') + ',');
  }
  return out.join('\n');
}
