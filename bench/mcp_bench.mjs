// Search latency of QuillbayMCP over many memories (start-up is timed natively by bench/startup_bench.cpp).
// Usage: node bench/mcp_bench.mjs <QuillbayMCP path> [--memories N] [--searches N] [--peer <server-memory index.js>]
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync, utimesSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [binary, ...rest] = process.argv.slice(2);
if (!binary) {
  console.error('usage: node bench/mcp_bench.mjs <QuillbayMCP path> [--memories N] [--searches N]');
  process.exit(64);
}
const option = (name, fallback) => {
  const at = rest.indexOf(name);
  return at >= 0 ? Number(rest[at + 1]) : fallback;
};
const memoryCount = option('--memories', 10000);
const searches = option('--searches', 30);
const peerAt = rest.indexOf('--peer');
const peer = peerAt >= 0 ? rest[peerAt + 1] : null;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const initialize = JSON.stringify({
  jsonrpc: '2.0', id: 1, method: 'initialize',
  params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'bench', version: '1' } },
}) + '\n';

// A child process with a reader of its reply lines.
function start(command, args, env = {}) {
  const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'ignore'], env: { ...process.env, ...env } });
  let pending = '';
  const waiting = [];
  const lines = [];
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => {
    pending += chunk;
    for (let end; (end = pending.indexOf('\n')) >= 0;) {
      lines.push(pending.slice(0, end));
      pending = pending.slice(end + 1);
    }
    while (lines.length && waiting.length) waiting.shift()(lines.shift());
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return {
    child,
    line: () => new Promise((resolve) => (lines.length ? resolve(lines.shift()) : waiting.push(resolve))),
    send: (text) => child.stdin.write(text),
    stop: async () => { child.stdin.end(); child.kill('SIGTERM'); await exited; },
  };
}

const now = () => Number(process.hrtime.bigint()) / 1e6;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (value) => `${value.toFixed(2)} ms`;

// Deterministic text from a small generator, so every run searches the same library.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

const written = [];  // [name, title, paragraphs] of every memory, for the reference server's file

function makeLibrary(home, count) {
  const random = generator(42);
  // Random letters, so that query words rarely occur inside other words.
  const letters = 'abcdefghijklmnopqrstuvwxyz';
  const vocabulary = Array.from({ length: 3000 }, () =>
    Array.from({ length: 4 + Math.floor(random() * 6) }, () => letters[Math.floor(random() * 26)]).join(''));
  const word = () => vocabulary[Math.floor(random() * vocabulary.length)];
  const folder = join(home, 'library', 'memories');
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  const base = 1_700_000_000;
  for (let i = 0; i < count; ++i) {
    const name = `memory-${String(i).padStart(5, '0')}`;
    const title = Array.from({ length: 3 + Math.floor(random() * 3) }, word).join(' ');
    const paragraphs = Array.from({ length: 2 + Math.floor(random() * 3) }, () =>
      Array.from({ length: 30 + Math.floor(random() * 40) }, word).join(' '));
    if (i > 0 && random() < 0.3) paragraphs.push(`See [[memory-${String(Math.floor(random() * i)).padStart(5, '0')}]].`);
    const file = join(folder, `${name}.md`);
    writeFileSync(file, `# ${title}\n\n${paragraphs.join('\n\n')}\n`, { mode: 0o600 });
    written.push([name, title, paragraphs]);
    utimesSync(file, base + i, base + i);
  }
  return vocabulary;
}

// One tool call and its reply.
async function call(server, id, name, args) {
  server.send(JSON.stringify({ jsonrpc: '2.0', id, method: 'tools/call', params: { name, arguments: args } }) + '\n');
  return JSON.parse(await server.line());
}

// A search right after the same process saved a memory: the index meets a new snapshot each time.
async function searchAfterSave(home, query, rounds) {
  const server = start(binary, ['--home', home]);
  server.send(initialize);
  await server.line();
  let id = 2;
  await call(server, id++, 'search_memories', { query });
  await sleep(2500);
  const times = [];
  for (let i = 0; i < rounds; ++i) {
    const saved = await call(server, id++, 'save_memory', { id: `after-save-${i}`, title: 'Saved', body: `Body ${i}` });
    if (saved.result?.isError) throw new Error(saved.result.content[0].text);
    const began = now();
    const reply = await call(server, id++, 'search_memories', { query });
    times.push(now() - began);
    if (reply.result?.isError) throw new Error(reply.result.content[0].text);
  }
  await server.stop();
  return median(times);
}

async function searchLatency(home, query) {
  const server = start(binary, ['--home', home]);
  server.send(initialize);
  await server.line();
  let id = 2;
  const search = async () => {
    const began = now();
    const reply = await call(server, id++, 'search_memories', { query });
    const took = now() - began;
    if (reply.result?.isError) throw new Error(reply.result.content[0].text);
    return { took, total: JSON.parse(reply.result.content[0].text).total };
  };
  const cold = await search();
  // Files changed less than 2 s before they were read are read again; the library was just written.
  await sleep(2500);
  await search();
  const warm = [];
  for (let i = 0; i < searches; ++i) warm.push((await search()).took);
  await server.stop();
  return { cold: cold.took, warm: median(warm), total: cold.total };
}

// The median time of `find <memories> -type f -size +0`, which stats every file once (spawn included).
function findWalk(folder) {
  const times = [];
  for (let i = 0; i < searches; ++i) {
    const began = now();
    const result = spawnSync('find', [folder, '-type', 'f', '-size', '+0'], { stdio: ['ignore', 'ignore', 'ignore'] });
    times.push(now() - began);
    if (result.status !== 0) throw new Error('find failed');
  }
  return median(times);
}

// The reference memory server's search_nodes over the same memories as entities, one observation per paragraph.
async function referenceLatency(scratch, query) {
  const file = join(scratch, 'memory.jsonl');
  writeFileSync(file, written.map(([name, title, paragraphs]) =>
    JSON.stringify({ type: 'entity', name, entityType: 'memory', observations: [title, ...paragraphs] })).join('\n'));
  const server = start(process.execPath, [peer], { MEMORY_FILE_PATH: file });
  server.send(initialize);
  await server.line();
  server.send(JSON.stringify({ jsonrpc: '2.0', method: 'notifications/initialized' }) + '\n');
  const times = [];
  let total = 0;
  for (let i = 0; i <= searches; ++i) {
    const began = now();
    const reply = await call(server, 10 + i, 'search_nodes', { query });
    if (i > 0) times.push(now() - began);
    if (reply.error || reply.result?.isError) throw new Error(JSON.stringify(reply).slice(0, 300));
    total = JSON.parse(reply.result.content[0].text).entities.length;
  }
  await server.stop();
  return { warm: median(times), total };
}

// One QuillbayMCP searches in a loop while another saves memories one after another: how many saves are refused.
async function savesWhileSearching(home, query, saves) {
  const searcher = start(binary, ['--home', home]);
  const saver = start(binary, ['--home', home]);
  for (const server of [searcher, saver]) {
    server.send(initialize);
    await server.line();
  }
  // The searcher's first listing reads every file once in its life (under the lock where no watch can be made);
  // the loop is timed after it.
  await call(searcher, 2, 'search_memories', { query });
  let searching = true;
  let loops = 0;
  const loop = (async () => {
    for (let id = 3; searching; ++id) {
      await call(searcher, id, 'search_memories', { query });
      ++loops;
    }
  })();
  await sleep(200);
  let refused = 0;
  for (let i = 0; i < saves; ++i) {
    const reply = await call(saver, 2 + i, 'save_memory', { id: `saved-${i}`, title: 'Saved', body: `Body ${i}` });
    if (reply.result?.isError) {
      if (!reply.result.content[0].text.includes('ocupada')) throw new Error(reply.result.content[0].text);
      ++refused;
    }
    await sleep(3);
  }
  searching = false;
  await loop;
  await searcher.stop();
  await saver.stop();
  return { refused, loops };
}

const home = mkdtempSync(join(tmpdir(), 'quillbay-bench-home-'));
try {
  const vocabulary = makeLibrary(home, memoryCount);
  const query = `${vocabulary[7]} ${vocabulary[11]}`;
  console.log(`search_memories over ${memoryCount} memories, query "${query}"`);
  const found = await searchLatency(home, query);
  console.log(`cold first call            ${ms(found.cold)}  (${found.total} matches)`);
  console.log(`warm repeated call         median ${ms(found.warm)}  (${searches} calls)`);
  const listing = await searchLatency(home, '');
  console.log(`empty query, cold / warm   ${ms(listing.cold)} / ${ms(listing.warm)}`);

  // A narrow one-word query, the form the reference server's substring search takes.
  const narrow = vocabulary[7];
  const ours = await searchLatency(home, narrow);
  const walk = findWalk(join(home, 'library', 'memories'));
  console.log(`narrow query "${narrow}", warm    median ${ms(ours.warm)}  (${ours.total} matches)`);
  console.log(`find <memories> -type f -size +0  median ${ms(walk)}  (ours at ${(ours.warm / walk * 100).toFixed(0)}% of it)`);
  if (peer) {
    const theirs = await referenceLatency(home, narrow);
    console.log(`server-memory search_nodes, warm  median ${ms(theirs.warm)}  (${theirs.total} matches; ours ${(theirs.warm / ours.warm).toFixed(1)}x faster)`);
  }
  console.log(`narrow query right after a save       median ${ms(await searchAfterSave(home, narrow, searches))}`);
  const saves = 300;
  const contention = await savesWhileSearching(home, narrow, saves);
  console.log(`saves refused while another process searches in a loop: ${contention.refused} of ${saves} ` +
              `(${(contention.refused / saves * 100).toFixed(1)}%, ${contention.loops} searches meanwhile)`);
} finally {
  rmSync(home, { recursive: true, force: true });
}
