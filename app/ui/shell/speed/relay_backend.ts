// How the relay store reaches the back end: `relay_snapshot` and `relay_command`.

export interface RelayBackend {
  /** `relay_snapshot`: the relay status record. */
  snapshot(): Promise<unknown>;
  /** `relay_command` with `command`. */
  command(command: string): Promise<unknown>;
}

/** The message of a rejected command: an error's message, else the rejection as text. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
