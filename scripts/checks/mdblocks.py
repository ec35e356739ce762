"""Reading Markdown the way the documentation checks need it: fenced blocks (also indented
inside list items) with their info strings, and the text outside them."""

import re

FENCE = re.compile(r'^( *)(`{3,}|~{3,})(.*)$')


class Block:
    def __init__(self, line, info, text):
        self.line = line  # 1-based line of the opening fence
        self.info = info.strip()
        self.text = text


def split(text):
    """(blocks, prose): the fenced blocks, and the lines outside them (a fenced line
    becomes empty there, so line numbers stay)."""
    blocks, prose = [], []
    lines = text.split('\n')
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            prose.append(lines[i])
            i += 1
            continue
        indent, fence, info = len(m.group(1)), m.group(2), m.group(3)
        body, start = [], i + 1
        i += 1
        while i < len(lines):
            close = FENCE.match(lines[i])
            if close and close.group(2).startswith(fence[0] * len(fence)) and not close.group(3).strip():
                break
            line = lines[i]
            body.append(line[indent:] if line[:indent].strip() == '' else line)
            i += 1
        blocks.append(Block(start, info, '\n'.join(body) + '\n'))
        prose.extend([''] * (i + 1 - start + 1))
        i += 1
    return blocks, prose
