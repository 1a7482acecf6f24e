// QuillbayMCP driven by the official MCP TypeScript client over standard input and output.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { once } from 'node:events';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { EmptyResultSchema, ErrorCode, McpError } from '@modelcontextprotocol/sdk/types.js';

const binary = process.env.QUILLBAY_MCP;
if (!binary) throw new Error('Set QUILLBAY_MCP to the path of the built QuillbayMCP program.');

const textSchema = { type: 'string' };
const offsetSchema = { type: 'integer', minimum: 0 };
const searchSchema = {
  type: 'object',
  properties: { query: textSchema, offset: offsetSchema },
  required: [],
  additionalProperties: false,
};

let home;
let client;
let stderr = '';

before(async () => {
  home = mkdtempSync(join(tmpdir(), 'quillbay-sdk-'));
  const transport = new StdioClientTransport({
    command: binary,
    args: ['--agent', 'codex', '--home', home],
    stderr: 'pipe',
  });
  transport.stderr.on('data', (chunk) => { stderr += chunk; });
  client = new Client({ name: 'quillbay-sdk-test', version: '1.0.0' });
  await client.connect(transport);
});

after(async () => {
  await client?.close();
  if (home) rmSync(home, { recursive: true, force: true });
});

const payload = (result) => {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return JSON.parse(result.content[0].text);
};

test('initialize names the server and offers tools', () => {
  assert.deepEqual(client.getServerVersion(), { name: 'quillbay', version: '0.4.0' });
  assert.deepEqual(client.getServerCapabilities(), { tools: {} });
});

test('lists four tools with their schemas', async () => {
  const { tools } = await client.listTools();
  assert.equal(tools.length, 4);
  assert.deepEqual(tools.map((t) => t.name), ['search_memories', 'read_memory', 'save_memory', 'search_skills']);
  assert.deepEqual(tools[0].inputSchema, searchSchema);
  assert.deepEqual(tools[1].inputSchema, {
    type: 'object', properties: { id: textSchema }, required: ['id'], additionalProperties: false,
  });
  assert.deepEqual(tools[2].inputSchema, {
    type: 'object',
    properties: { id: textSchema, title: textSchema, body: textSchema, version: textSchema },
    required: ['id', 'title', 'body'],
    additionalProperties: false,
  });
  assert.deepEqual(tools[3].inputSchema, searchSchema);
  assert.deepEqual(tools.map((t) => t.annotations.readOnlyHint), [true, true, false, true]);
  assert.ok(tools.every((t) => t.annotations.openWorldHint === false));
});

test('saves a memory, reads it back and finds it', async () => {
  const saved = payload(await client.callTool({
    name: 'save_memory',
    arguments: { id: 'sdk-note', title: 'From the client', body: 'Saved through the official client.' },
  }));
  assert.equal(saved.id, 'sdk-note');
  assert.match(saved.version, /^[0-9a-f]{64}$/);
  assert.ok(existsSync(join(home, 'library', 'memories', 'sdk-note.md')));

  const read = payload(await client.callTool({ name: 'read_memory', arguments: { id: 'sdk-note' } }));
  assert.equal(read.version, saved.version);
  assert.equal(read.title, 'From the client');
  assert.equal(read.body, 'Saved through the official client.');
  assert.equal(typeof read.modified, 'number');

  const found = payload(await client.callTool({ name: 'search_memories', arguments: { query: 'official client' } }));
  assert.equal(found.total, 1);
  assert.equal(found.items[0].id, 'sdk-note');
  assert.equal(found.items[0].version, saved.version);
  assert.equal(found.items[0].excerpt, 'Saved through the official client.');
});

test('reports a tool failure as an isError result', async () => {
  const missing = await client.callTool({ name: 'read_memory', arguments: { id: 'absent' } });
  assert.equal(missing.isError, true);
  assert.deepEqual(missing.content, [{ type: 'text', text: 'Memória não encontrada.' }]);
  const conflict = await client.callTool({
    name: 'save_memory', arguments: { id: 'sdk-note', title: 'Again', body: 'No version given.' },
  });
  assert.equal(conflict.isError, true);
  assert.equal(conflict.content[0].text, 'O item já existe ou mudou em outra sessão. Reabra-o antes de editar.');
});

test('an unknown method with a text id is refused at once', async () => {
  // The client numbers its own requests, so the text id goes over a raw pipe.
  const raw = spawn(binary, ['--home', home], { stdio: ['pipe', 'pipe', 'pipe'] });
  let out = '';
  raw.stdout.setEncoding('utf8');
  const line = new Promise((resolve) => {
    raw.stdout.on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) resolve(out);
    });
  });
  const asked = Date.now();
  raw.stdin.write('{"jsonrpc":"2.0","id":"discover-1","method":"server/discover"}\n');
  const reply = JSON.parse(await line);
  assert.ok(Date.now() - asked < 2000);
  assert.deepEqual(reply, {
    jsonrpc: '2.0', id: 'discover-1', error: { code: -32601, message: 'Method not found' },
  });
  raw.stdin.end();
  const [code] = await once(raw, 'exit');
  assert.equal(code, 0);

  const started = Date.now();
  await assert.rejects(
    client.request({ method: 'server/discover' }, EmptyResultSchema, { timeout: 5000 }),
    (error) => error instanceof McpError && error.code === ErrorCode.MethodNotFound,
  );
  assert.ok(Date.now() - started < 2000);
  await client.ping();
});

test('writes nothing to standard error', () => {
  assert.equal(stderr, '');
});
